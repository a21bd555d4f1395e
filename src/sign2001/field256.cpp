// The rare exact paths of the 256-bit field arithmetic.
#include "field256.hpp"

namespace tavel::sign2001::detail {

namespace bn = tavel::bignum;

void reduce_slow(Fe &x, const Fe &m) noexcept {
    if (fe_is_zero(m)) return;  // no modulus: leave the value
    uint32_t xw[8], mw[8], quot[8], rem[8];
    fe_store(xw, x);
    fe_store(mw, m);
    bn::LDivMod(8, xw, mw, quot, rem);
    x = fe_load(rem);
}

void sub_slow(Fe &r, const Fe &a, const Fe &b, const Fe &m) noexcept {
    // a < b: the least k with a + k*m >= b is ceil((b - a) / m), and the
    // result k*m - (b - a) is m - ((b - a) mod m), or 0.
    Fe diff;
    sub_limbs(diff.v, b.v, a.v);
    reduce_slow(diff, m);
    if (fe_is_zero(diff)) {
        r = Fe{};
        return;
    }
    sub_limbs(r.v, m.v, diff.v);
}

}  // namespace tavel::sign2001::detail
