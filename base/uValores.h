#pragma once
// Money rounding under the base names, over the exact types of the foundation.

#include "Currency.h"

namespace ug {

// Two places toward zero, never rounding: 10.239 -> 10.23, -0.019 -> -0.01.
ctb::Currency Trunc2Casas(ctb::Currency value);
ctb::Scaled Trunc2Casas(const ctb::Scaled& value);
// For values carrying more places than money (products of rates): first to four
// places, half away from zero, then two places toward zero, so 10.00999999 is
// 10.01 and 10.005 is 10.00.
ctb::Currency Trunc2CasasPrecisao(const ctb::Scaled& value);
// Two places by the ABNT rule (NBR 5891): a dropped part above half rounds up,
// below half down, and exactly half rounds to the even cent (2.345 -> 2.34,
// 2.355 -> 2.36, 2.3451 -> 2.35).
ctb::Currency Arredonda2Monetario(const ctb::Scaled& value);
inline ctb::Currency Arredonda2Monetario(ctb::Currency value) { return Arredonda2Monetario(value.toScaled()); }

}  // namespace ug
