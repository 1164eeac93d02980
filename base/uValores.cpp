#include "uValores.h"

namespace ug {

using ctb::Currency;
using ctb::RoundMode;
using ctb::Scaled;

Currency Trunc2Casas(Currency value) { return value.trunc2(); }

Scaled Trunc2Casas(const Scaled& value) { return value.rescaled(std::min(value.scale(), 2), RoundMode::TowardZero); }

Currency Trunc2CasasPrecisao(const Scaled& value)
{
    return Currency::fromScaled(value.rescaled(std::min(value.scale(), 4), RoundMode::HalfAwayFromZero)).trunc2();
}

Currency Arredonda2Monetario(const Scaled& value)
{
    return Currency::fromScaled(value.rescaled(std::min(value.scale(), 2), RoundMode::HalfEven));
}

}  // namespace ug
