// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// The little of DER and PEM that GOST key files need: writing TLVs and object
// identifiers, reading them back with every length checked, and base64
// armour. Nothing is allocated beyond the vectors handed in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace cli::der {

using Bytes = std::vector<uint8_t>;

constexpr uint8_t kInteger = 0x02, kBitString = 0x03, kOctetString = 0x04, kNull = 0x05,
                  kOid = 0x06, kSequence = 0x30;

// One TLV: tag, definite length, content.
Bytes tlv(uint8_t tag, const Bytes &content);
Bytes concat(std::initializer_list<Bytes> parts);
// The DER object identifier of a dotted string ("1.2.643.2.2.19").
Bytes oid(const char *dotted);
// The dotted string of an OID's content octets; empty when malformed.
std::string oid_text(const uint8_t *p, size_t n);

// A read position over DER bytes. Every get fails (false) on a malformed or
// truncated element, on a length that runs past the end, and on a wrong tag.
struct Reader {
    const uint8_t *p;
    size_t n;

    bool empty() const { return n == 0; }
    uint8_t peek() const { return n ? p[0] : 0; }
    // The next element with tag TAG: its content in out.
    bool get(uint8_t tag, Reader &out);
    bool get_oid(std::string &dotted);
};

// PEM armour: "-----BEGIN LABEL-----", base64 lines of 64, "-----END LABEL-----".
std::string pem(const char *label, const Bytes &der);
// The first PEM block of text: its label and decoded bytes. False when there
// is none or its base64 is malformed.
bool unpem(const std::string &text, std::string &label, Bytes &der);

}  // namespace cli::der
