#pragma once
// The conversion window through the dispatcher with March 2024 typed and the
// converter a test gives it.
#include "Controls.h"
#include "TavoCtb70.h"
#include "uLFConvJanela.h"

#include <gtest/gtest.h>

inline ctb::fiscal_conversion::TfmLFConversao& JanelaConversaoMarco(ctb::fiscal_conversion::ConversorLivro* conversor)
{
    using ctb::fiscal_conversion::fmLFConversao;
    ::ShowJanelaCtb("fmLFConversao");
    EXPECT_TRUE(fmLFConversao);
    ctb::fiscal_conversion::TfmLFConversao& w = *fmLFConversao;
    w.mdDataInicial->setDate(QDate(2024, 3, 1));
    w.mdDataFinal->setDate(QDate(2024, 3, 31));
    w.conversor.reset(conversor);
    return w;
}
