// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// The cipher kernel forms this processor can run, each forced in turn by
// hiding the features of the wider ones.
#pragma once

#include <string>
#include <vector>

#include "frame/cpu.hpp"

namespace tavel::test {

struct KernelForm {
    std::string name;
    unsigned mask;  // for cpu::restrict_to
};

inline std::vector<KernelForm> kernel_forms() {
    std::vector<KernelForm> forms;
    cpu::restrict_to(~0u);
    if (cpu::has(cpu::kAvx2)) forms.push_back({"avx2", ~0u});
    if (cpu::has(cpu::kSsse3)) forms.push_back({"ssse3", ~unsigned{cpu::kAvx2}});
    forms.push_back({"portable", 0u});
    return forms;
}

// Forces a form for a scope; the detected features come back at its end.
struct ForcedForm {
    explicit ForcedForm(const KernelForm &f) { cpu::restrict_to(f.mask); }
    ~ForcedForm() { cpu::restrict_to(~0u); }
    ForcedForm(const ForcedForm &) = delete;
    ForcedForm &operator=(const ForcedForm &) = delete;
};

}  // namespace tavel::test
