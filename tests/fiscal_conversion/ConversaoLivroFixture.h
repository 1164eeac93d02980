#pragma once
// The conversion window through the dispatcher over the sample database with the
// fiscal fixture: invoices, operations and natures set column by column, a run
// searched and converted as a user does, and the book lines read back, also from
// a second attachment.
#include "FiscalFixture.h"
#include "FrameFixture.h"

#include "Controls.h"
#include "PtBr.h"
#include "TavoCtb70.h"
#include "uDataCtb.h"
#include "uLFConvJanela.h"

#include <functional>

namespace ctb::test {

using namespace ctb::fiscal_conversion;

inline const QString Sucesso = "Operação efetuada com sucesso!";

class ConversaoLivroTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        if (IsSkipped())
            return;
        fx = std::make_unique<test::FiscalFixture>(dm->Database1);
        // The fixture's exit operation "501" and an entry operation.
        fx->operacao({});
        fx->operacao({.codigo = "101", .cfop = "01102", .tipo = "5"});
    }
    void TearDown() override
    {
        if (fmLFConversao)
            fmLFConversao->Close();
        fx.reset();
        FrameTest::TearDown();
    }

    // An invoice with the columns the fixture leaves at their defaults.
    void nota(const test::Nota& n, const Colunas& colunas = {})
    {
        fx->nota(n);
        for (const auto& [coluna, valor] : colunas)
            dm->Database1.execute("update ACEM1401 set " + coluna + " = :v where DOCUMENTO = :d and SERIE_DOC = :s",
                                  {{"v", valor}, {"d", n.documento}, {"s", n.serie}});
    }
    void operacao(const QString& codigo, const Colunas& colunas)
    {
        for (const auto& [coluna, valor] : colunas)
            dm->Database1.execute("update AFVC0901 set " + coluna + " = :v where COD_OP = :c",
                                  {{"v", valor}, {"c", codigo}});
    }
    void natureza(const QString& codigo, const Colunas& colunas)
    {
        for (const auto& [coluna, valor] : colunas)
            dm->Database1.execute("update ALFC2101 set " + coluna + " = :v where CODIGO_OPERACAO = :c",
                                  {{"v", valor}, {"c", codigo}});
    }
    void limpar()
    {
        for (const char* t : {"ACEM14IT", "ACEM1401", "ALFM2001"})
            dm->Database1.execute(QString("delete from ") + t);
    }

    // The window through the dispatcher, in classic mode, with the period and options given.
    TfmLFConversao& janela(QDate de = QDate(2024, 3, 1), QDate ate = QDate(2024, 3, 31))
    {
        ::ShowJanelaCtb("fmLFConversao");
        TfmLFConversao& w = ctb::test::Aberta(fmLFConversao);
        w.mdDataInicial->setDate(de);
        w.mdDataFinal->setDate(ate);
        return w;
    }
    // Search and convert; lines already in the period are converted again ("Sim").
    // `fim`: what the run shows last (the success message unless given), after
    // the warnings `antes`.
    void converter(const std::function<void(TfmLFConversao&)>& opcoes = {}, const QString& fim = Sucesso,
                   QDate de = QDate(2024, 3, 1), QDate ate = QDate(2024, 3, 31), const QStringList& antes = {})
    {
        TfmLFConversao& w = janela(de, ate);
        if (opcoes)
            opcoes(w);
        w.bbPesquisar->click();
        if (scalar("select count(*) from ALFM2001 where IAUX2 = 1 and DATA_MOV_ENT between :a and :b",
                   {{"a", de}, {"b", ate}})
                .asInt() > 0)
            driver.expectQuestion("Já existem registros convertidos nesse período!", "Sim");
        for (const QString& aviso : antes)
            driver.expectWarning(aviso);
        if (!fim.isEmpty())
            driver.expectWarning(fim);
        w.bbConverter->click();
        EXPECT_EQ(driver.pending(), 0u);
    }

    // A column of the document's goods line (kind other than "ISS") or service line.
    db::Value coluna(const QString& documento, const QString& nome, bool servico = false)
    {
        return scalar("select first 1 " + nome + " from ALFM2001 where NUMERO_DOCUMENTO = :d and " +
                          (servico ? "AUX1 = 'ISS'" : "coalesce(AUX1, '') <> 'ISS'") + " order by CODIGO",
                      {{"d", documento}});
    }
    // An amount as the book shows it: "900,00".
    QString valor(const QString& documento, const QString& nome, bool servico = false)
    {
        return ptbr::formatNumber(coluna(documento, nome, servico).asCurrency(), "0.00");
    }
    QDate data(const QString& documento, const QString& nome, bool servico = false)
    {
        return coluna(documento, nome, servico).asDate();
    }
    QString texto(const QString& documento, const QString& nome, bool servico = false)
    {
        return coluna(documento, nome, servico).asString().trimmed();
    }
    int linhas(const QString& documento, bool servico = false)
    {
        return int(scalar(QString("select count(*) from ALFM2001 where NUMERO_DOCUMENTO = :d and ") +
                              (servico ? "AUX1 = 'ISS'" : "coalesce(AUX1, '') <> 'ISS'"),
                          {{"d", documento}})
                       .asInt());
    }
    // What a second attachment sees: the committed lines' documents, or the
    // columns given, joined by blanks, in the order given.
    QStringList vistosDeFora(const QStringList& colunas = {"NUMERO_DOCUMENTO"},
                             const QString& ordem = "NUMERO_DOCUMENTO")
    {
        db::Connection outra(params);
        outra.open();
        db::Query q(outra, "q");
        q.setSql("select " + colunas.join(", ") + " from ALFM2001 order by " + ordem);
        QStringList out;
        for (q.open(); !q.eof(); q.next()) {
            QStringList valores;
            for (const QString& c : colunas)
                valores << q.fieldByName(c).asString().trimmed();
            out << valores.join(' ');
        }
        return out;
    }
    // Operation "509" of nature "05999", a nature that the checks before the loop
    // find and that goes as the first invoice's line is written.
    void naturezaQueSomeNaGravacao()
    {
        fx->operacao({.codigo = "509", .cfop = "05999"});
        dm->Database1.execute("create trigger TR_NATUREZA for ALFM2001 after insert as begin "
                              "if (new.NUMERO_DOCUMENTO = '000001') then "
                              "delete from ALFC2101 where CODIGO_OPERACAO = '05999'; end");
        dm->IBTransaction1().commitRetaining();
    }

    std::unique_ptr<test::FiscalFixture> fx;
};

}  // namespace ctb::test
