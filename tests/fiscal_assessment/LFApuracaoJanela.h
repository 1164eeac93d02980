#pragma once
// The assessment reports searched through the fiscal-book report window with
// their loaders and builders registered, over book documents each test writes;
// the report lines read back from the grid's dataset.

#include "LFDocumentosApuracao.h"
#include "LFRelatoriosJanela.h"
#include "uJanelasRelatoriosFiscais.h"
#include "uLFRelatoriosApuracao.h"
#include "uLFRelatoriosRotinas.h"

#include <QTest>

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

    // "&Pesquisar" on the report over March 2024 (or the dates given).
    void pesquisar(const QString& relatorio, const QDate& de = QDate(2024, 3, 1), const QDate& ate = QDate(2024, 3, 31))
    {
        selecionar(relatorio);
        fm().deDataDe->setDate(de);
        fm().deDataAte->setDate(ate);
        fm().btPesquisar->click();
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
