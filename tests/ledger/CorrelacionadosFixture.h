#pragma once
// The correlated-entries window over the sample database, and legs typed into
// its grids as a user types them.

#include "FrameFixture.h"
#include "Scaled.h"
#include "UiDriver.h"
#include "uCtbLancamentoCorrelacionados.h"

#include <QDate>

namespace correlacionados_teste {

inline const QString kAbortada = QStringLiteral("Aviso: operação abortada.\r");
inline const QDate kDia(2024, 3, 12);

// A leg as the user types it, left in insert unless posted.
struct Perna {
    int conta;
    const char* debito;
    const char* credito;
    QDate data = kDia;
    const char* historico = "";
    int lote = 7;
};

inline void digitar(ctb::db::DataSet& d, const Perna& p)
{
    d.append();
    if (p.conta)
        d.fieldByName("PCCODIGO").setAsInteger(p.conta);
    d.fieldByName("LCVALORDEBITO").setValue(*ctb::Scaled::parse(p.debito));
    d.fieldByName("LCVALORCREDITO").setValue(*ctb::Scaled::parse(p.credito));
    if (p.data.isValid())
        d.fieldByName("LCDATALANCAMENTO").setValue(p.data);
    d.fieldByName("LCLOTE").setAsInteger(p.lote);
    if (*p.historico)
        d.fieldByName("LCHISTORICO").setAsString(QString::fromUtf8(p.historico));
}

inline void lancar(ctb::db::DataSet& d, const Perna& p)
{
    digitar(d, p);
    d.post();
}

// A group typed into the window, each leg with `documento`, and registered
// through "Executar", the confirmation answered.
inline void registrar(ctb::ledger::TfmCtbLancamentoCorrelacionados& w, ctb::test::UiDriver& driver,
                      const std::vector<Perna>& partidas, const std::vector<Perna>& ctaPartidas,
                      const QString& documento = {})
{
    w.Novo();
    auto postar = [&documento](ctb::db::DataSet& d, const Perna& p) {
        digitar(d, p);
        if (!documento.isEmpty())
            d.fieldByName("LCDOCUMENTO").setAsString(documento);
        d.post();
    };
    for (const auto& p : partidas)
        postar(w.cdsCtbLctosPartida, p);
    for (const auto& p : ctaPartidas)
        postar(w.cdsCtbLctosCtaPartida, p);
    driver.expectQuestion("Confirma os dados abaixo?", "Sim");
    driver.expectWarning("Lançamentos Registrados com Sucesso!");
    w.Executar();
    driver.verify();
}

}  // namespace correlacionados_teste

class CorrelacionadosTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        if (IsSkipped())
            return;
        data();
        w = static_cast<ctb::ledger::TfmCtbLancamentoCorrelacionados*>(ctb::ledger::InstanciaCtbLancamentoCorrelacionados());
        base = int(scalar("select coalesce(max(LCSEQUENCIA), 0) from ACBM19LC").asInt());
    }
    // The sample's own entries come before `base`.
    qint64 legsStored() { return scalar("select count(*) from ACBM19LC where LCSEQUENCIA > :b", {{"b", base}}).asInt(); }
    qint64 linksStored() { return scalar("select count(*) from ACBM19LCRE").asInt(); }

    // A new group typed into the window and registered through "Executar"; its code.
    int registrar(const std::vector<correlacionados_teste::Perna>& partidas,
                  const std::vector<correlacionados_teste::Perna>& ctaPartidas)
    {
        correlacionados_teste::registrar(*w, driver, partidas, ctaPartidas);
        w->cdsCtbLctosPartida.first();
        return int(w->cdsCtbLctosPartida.fieldByName("LCRECODIGO").asInteger());
    }

    ctb::ledger::TfmCtbLancamentoCorrelacionados* w = nullptr;
    int base = 0;
};
