// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// Command-line options: "--name VALUE", "--name=VALUE", flags, "--" and help.
#include <cstring>

#include "cli.hpp"

namespace cli {

bool Args::has(const char *name) const { return get(name) != nullptr; }

const std::string *Args::get(const char *name) const {
    const std::string *found = nullptr;
    for (const auto &o : options)
        if (o.first == name) found = &o.second;
    return found;
}

void Args::wipe_value(const char *name) {
    for (size_t i = 0; i < options.size(); ++i) {
        if (options[i].first != name) continue;
        if (raw_values[i]) wipe(raw_values[i], std::strlen(raw_values[i]));
        wipe(options[i].second);
    }
}

bool parse_args(int argc, char **argv, int first, const OptionDef *defs, size_t ndefs,
                Args &out) {
    bool options_done = false;
    for (int i = first; i < argc; ++i) {
        std::string arg = argv[i];
        // "-" (standard input) and negative numbers are arguments, not options.
        if (options_done || arg.size() < 2 || arg[0] != '-' || (arg[1] >= '0' && arg[1] <= '9')) {
            out.positional.push_back(arg);
            continue;
        }
        if (arg == "--") {
            options_done = true;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            out.options.emplace_back("--help", "");
            out.raw_values.push_back(nullptr);
            continue;
        }
        std::string name = arg;
        char *raw = nullptr;
        bool inline_value = false;
        size_t eq = arg.find('=');
        if (arg.compare(0, 2, "--") == 0 && eq != std::string::npos) {
            name = arg.substr(0, eq);
            raw = argv[i] + eq + 1;
            inline_value = true;
        }
        const OptionDef *def = nullptr;
        for (size_t k = 0; k < ndefs; ++k)
            if (name == defs[k].name || (defs[k].alias && name == defs[k].alias)) def = &defs[k];
        if (def) name = def->name;
        if (!def) {
            error("unknown option '%s' (see 'tavel %s --help')", name.c_str(), argv[0]);
            return false;
        }
        if (!def->takes_value) {
            if (inline_value) {
                error("option '%s' takes no value", name.c_str());
                return false;
            }
            out.options.emplace_back(name, "");
            out.raw_values.push_back(nullptr);
            continue;
        }
        if (!inline_value) {
            if (i + 1 >= argc) {
                error("option '%s' needs a value", name.c_str());
                return false;
            }
            raw = argv[++i];
        }
        out.options.emplace_back(name, raw);
        out.raw_values.push_back(raw);
    }
    return true;
}

int parse_command(int argc, char **argv, const OptionDef *defs, size_t ndefs, Args &out) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) break;
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
            return print_help(argv[0]);
    }
    if (!parse_args(argc, argv, 1, defs, ndefs, out)) return kExitError;
    return -1;
}

}  // namespace cli
