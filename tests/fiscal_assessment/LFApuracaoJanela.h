#pragma once
// The assessment reports searched through the fiscal-book report window with
// their loaders and builders registered, over book documents each test writes;
// the report lines read back from the grid's dataset.

#include "LFDocumentosApuracao.h"
#include "LFRelatoriosJanela.h"
#include "uJanelasRelatoriosFiscais.h"
#include "uLFRelatorios64OutrasOpcoes.h"
#include "uLFRelatoriosApuracao.h"
#include "uLFRelatoriosRotinas.h"

#include <QTest>
#include <vector>

class LFApuracaoTest : public LFLivrosJanelaTest {
protected:
    void SetUp() override
    {
        LFLivrosJanelaTest::SetUp();
        if (IsSkipped())
            return;
        ctb::fiscal_reports::RegistrarJanelasRelatoriosFiscais();
        ctb::fiscal_assessment::RegistrarRelatoriosApuracao();
        fx->operacao({.codigo = "501", .cfop = "05102"});
        fx->cliente({.codigo = "00050", .uf = "PR", .nome = "Cliente do Parana"});
    }
    void TearDown() override
    {
        delete ctb::frame::dmRelCTB;
        LFLivrosJanelaTest::TearDown();
    }

    int lancar(const ctb::test::DocumentoApuracao& d) { return ctb::test::lancarApuracao(*fx, d); }

    // A month of four-place amounts: per value an entry from supplier 00021
    // (operation 102, CFOP 01102, which the test makes) and an exit to customer
    // 00050, numbered from 000021, the value in every amount of their lines (of
    // kind "ISS", so the services' registers read them too: linhasLidasPor) and items; a
    // document denied when its situation is "04", cancelled when "cancelada".
    void lancarMesQuatroCasas(const std::vector<std::pair<const char*, const char*>>& valores)
    {
        int numero = 20;
        for (const auto& [v, situacao] : valores)
            for (const bool entrada : {true, false}) {
                const int doc = lancar({.numero = QString::number(++numero).rightJustified(6, u'0'),
                                        .emitente = entrada ? "00021" : "00050",
                                        .movimento = entrada ? "E" : "S",
                                        .itens = {ctb::test::ItemApuracao{.operacao = entrada ? "102" : "501",
                                                                          .cfop = entrada ? "01102" : "05102"}}});
                QStringList linha, item;
                for (const char* c : {"VALOR_CONTABIL", "BASE_CALCULO", "VL_ICMS", "VL_ISENTO", "VL_OUTRAS",
                                      "BASE_CALCULO_IPI", "VALOR_IPI", "ISENTO_IPI", "OUTRAS_IPI", "FMPISBC", "FMPISVLR",
                                      "FMCOFINSBC", "FMCOFINSVLR", "RBASE_SUBSTITUICAO", "RICMS_SUBSTITUICAO",
                                      "GIAVALOROUTRAS", "GIAVALORAJUSTES"})
                    linha << QString("%1 = %2").arg(c, v);
                for (const char* c : {"FMITVALORCONTABIL", "FMITICMSBASE", "FMITICMSVALOR", "FMITICMSISENTO",
                                      "FMITICMSOUTRAS", "FMITIPIBASE", "FMITIPIVALOR", "FMITPISBASE", "FMITPISVALOR",
                                      "FMITCOFINSBASE", "FMITCOFINSVALOR", "FMITVALORSERVICOS", "FMITBASEISSQN",
                                      "FMITVALORISSQN", "FMITVALORIRRF", "FMITVALORMERCADORIAS"})
                    item << QString("%1 = %2").arg(c, v);
                dm->Database1.execute("update ALFM2001 set AUX1 = 'ISS', " + linha.join(", ") + " where FMNFCODIGO = :d",
                                      {{"d", doc}});
                dm->Database1.execute("update ALFM20IT set FMITPISALIQUOTA = 1.65, FMITCOFINSALIQUOTA = 7.6, "
                                          + item.join(", ") + " where FMNFCODIGO = :d",
                                      {{"d", doc}});
                if (QString(situacao) == "04")
                    dm->Database1.execute("update ALFM20NF set FMNFCODSITUACAO = '04' where FMNFCODIGO = :d", {{"d", doc}});
                else if (QString(situacao) == "cancelada")
                    dm->Database1.execute("update ALFM20NF set FMNFCANCELADO = 'S' where FMNFCODIGO = :d", {{"d", doc}});
            }
    }

    // "&Pesquisar" on the report over March 2024 (or the dates given).
    void pesquisar(const QString& relatorio, const QDate& de = QDate(2024, 3, 1), const QDate& ate = QDate(2024, 3, 31))
    {
        selecionar(relatorio);
        fm().deDataDe->setDate(de);
        fm().deDataAte->setDate(ate);
        fm().btPesquisar->click();
    }
    void linhasLidasPor(const QString& relatorio) { fx->linhasLidasPor(relatorio); }
    // "&Pesquisar" over March 2024 with every option ticked but "Apenas c/
    // Diferença" (which only leaves lines out); the other information, where the
    // report asks for it (the GIA's search asks for none), typed as `mensagem`
    // and `valorOutras` and listed.
    void pesquisarComTudo(const QString& relatorio, const QString& mensagem, const char* valorOutras)
    {
        linhasLidasPor(relatorio);
        selecionar(relatorio);
        bool outras = false;
        for (int i = 0; i < fm().cklsOpcoesRel->count(); ++i) {
            const QString opcao = fm().cklsOpcoesRel->itemText(i);
            fm().cklsOpcoesRel->setChecked(i, opcao != "Apenas c/ Diferença");
            outras = outras || opcao == "Outras Informações";
        }
        if (outras && relatorio != "Apuração > GIA")
            driver
                .expectForm(QStringLiteral("fmLFRelatorios64OutrasOpcoes"),
                            [mensagem, valorOutras](ctb::ui::Form& f) {
                                auto& o = dynamic_cast<ctb::fiscal_reports::TfmLFRelatorios64OutrasOpcoes&>(f);
                                o.cdsOutrasOpcoes.append();
                                o.cdsOutrasOpcoes.fieldByName("Mensagem").setValue(mensagem);
                                o.cdsOutrasOpcoes.fieldByName("Valor").setValue(*ctb::Currency::parse(valorOutras));
                                o.cdsOutrasOpcoes.post();
                                o.Close();
                            })
                .expectQuestion(QStringLiteral("Deseja Listar as informações no relatório?"), QStringLiteral("Sim"));
        fm().deDataDe->setDate(QDate(2024, 3, 1));
        fm().deDataAte->setDate(QDate(2024, 3, 31));
        fm().btPesquisar->click();
        driver.verify();
    }
    // The report lines, in order.
    QStringList linhas()
    {
        QStringList out;
        ctb::db::ClientDataSet& c = fm().cdsVertical;
        for (c.first(); !c.eof(); c.next())
            out << c.fieldByName(QStringLiteral("DESCRICAO")).asString();
        return out;
    }
    static QString regua() { return QString(300, u'-'); }
    // The amount as the reports print it, right-aligned in `largura`.
    static QString valor(const char* texto, int largura) { return QString::fromUtf8(texto).rightJustified(largura, u' '); }
};
