// Each document goes to its mode's converter; a mode without one stops first.
#include "ConversaoFixture.h"
#include "ConversorGravador.h"

#include "Abort.h"
#include "uLFConversor.h"

using namespace ctb;
using namespace ctb::fiscal_conversion;

namespace {

// Under the blank mode a document is routed by its totals: 000004 has only ICMS 18 and still goes
// to the product call, 000003 gives a product call and then a service call, and 000007, all zeros,
// gives none. Modes S and O convert all seven whatever their totals.
TEST_F(ConversaoTest, EachDocumentGoesToItsModesConverter)
{
    struct Doc {
        const char* numero;
        int produtos, icms, frete, ipi, servicos;
    } docs[] = {
        {"000001", 100, 0, 0, 0, 0}, {"000002", 0, 0, 0, 0, 50},  {"000003", 100, 0, 0, 0, 50},
        {"000004", 0, 18, 0, 0, 0},  {"000005", 0, 0, 10, 0, 0},  {"000006", 0, 0, 0, 5, 0},
        {"000007", 0, 0, 0, 0, 0},
    };
    for (const auto& d : docs) {
        fx->nota({.documento = d.numero});
        // The row must exist before its totals can be overwritten, and the update finds it by
        // number alone, so each number in the table has to be distinct.
        dm->Database1.execute("update ACEM1401 set TOTAL_PRODUTOS = :p, TOTAL_ICMS = :i, FRETE = :f, TOTAL_IPI = :ipi, "
                              "MEVALORSERVICO = :s where DOCUMENTO = :d",
                              {{"p", d.produtos}, {"i", d.icms}, {"f", d.frete}, {"ipi", d.ipi}, {"s", d.servicos},
                               {"d", d.numero}});
    }
    // Selecting comes after the updates so that the rows read through movimento carry the new
    // totals.
    selecionar(marco());
    struct Caso {
        QString modo;
        bool validarSPED;
        QStringList esperado;
    } casos[] = {
        {"", true,
         {"P 000001", "S 000002 sem produtos", "P 000003", "S 000003 com produtos", "P 000004", "P 000005", "P 000006"}},
        {"S", true, {"CFOP 000001", "CFOP 000002", "CFOP 000003", "CFOP 000004", "CFOP 000005", "CFOP 000006", "CFOP 000007"}},
        {"O", false, {"O 000001 sem SPED", "O 000002 sem SPED", "O 000003 sem SPED", "O 000004 sem SPED",
                      "O 000005 sem SPED", "O 000006 sem SPED", "O 000007 sem SPED"}},
    };
    for (const auto& c : casos) {
        ConversorGravador conversor;
        QStringList mensagens;
        ExigirModo(conversor, c.modo);
        // The previous mode leaves the cursor at the end, so each run has to go back to the first
        // row.
        for (movimento->first(); !movimento->eof(); movimento->next())
            ConverterDocumento(conversor, c.modo, *movimento, {}, mensagens, c.validarSPED);
        EXPECT_EQ(conversor.chamadas, c.esperado) << c.modo.toStdString();
    }
}

TEST_F(ConversaoTest, AModeWithoutItsConverterOrWithMessagesStops)
{
    fx->nota({.documento = "000001"});
    selecionar(marco());
    ConversorGravador conversor;
    // The recorder now offers S alone, so the blank mode and O must stop in ExigirModo before any
    // document is converted.
    conversor.modos = {"S"};
    for (const char* modo : {"", "O"}) {
        driver.expectWarning("Modo de conversão ainda não disponível.");
        EXPECT_THROW(ExigirModo(conversor, modo), ctb::Abort) << modo;
    }
    EXPECT_NO_THROW(ExigirModo(conversor, "S"));
    // Until the converters are there, every mode stops.
    for (const char* modo : {"", "S", "O"}) {
        // Even S, accepted just above, stops here: the answer depends on the converter passed in,
        // not on the mode's name.
        driver.expectWarning("Modo de conversão ainda não disponível.");
        EXPECT_THROW(ExigirModo(ConversorIndisponivel(), modo), ctb::Abort) << modo;
    }
    // So does a transport document given to it.
    ConversorIndisponivel indisponivel;
    QStringList semMensagens;
    driver.expectWarning("Modo de conversão ainda não disponível.");
    EXPECT_THROW(indisponivel.ConversaoItensPorOperacaoAliquotasConhecimentos(*movimento, {}, semMensagens),
                 ctb::Abort);

    // The item-level converter's messages stop the run after its document.
    conversor.mensagensO = {"Produto 1 sem NCM", "Produto 2 sem CST"};
    QStringList mensagens;
    movimento->first();
    driver.expectLongText("Produto 1 sem NCM\nProduto 2 sem CST");
    EXPECT_THROW(ConverterDocumento(conversor, "O", *movimento, {}, mensagens, true), ctb::Abort);
    // The single entry shows that the document was converted before the messages raised Abort, and
    // that the earlier ExigirModo calls recorded nothing.
    EXPECT_EQ(conversor.chamadas, QStringList({"O 000001 SPED"}));
    // Nothing may be left pending, so each warning and text announced to the driver was really
    // shown.
    EXPECT_EQ(driver.pending(), 0u);
}

}  // namespace
