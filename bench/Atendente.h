#pragma once
// What the fiscal-book import benchmarks share: the answer to a run's success
// message, and the values the window binds as the engine interface takes them.

#include "Controls.h"
#include "Modal.h"
#include "Query.h"
#include "Preparado.h"
#include "SqlParams.h"

#include "Application.h"
#include "TavoCtb70.h"
#include "uCtbRotinaMensal.h"

#include <QApplication>
#include <QDialog>
#include <benchmark/benchmark.h>
#include <functional>
#include <QTimer>

namespace bench {

// The success is answered; anything else shown is kept and closed.
class Atendente : public ctb::ui::ModalObserver {
public:
    explicit Atendente(QString sucesso) : m_sucesso(std::move(sucesso)) {}
    QString inesperado;
    void modalStarting(QDialog& dialog, const ctb::ui::Shown& shown) override
    {
        if (shown.kind != ctb::ui::DialogKind::Warning || shown.text.trimmed() != m_sucesso)
            inesperado = shown.text;
        QTimer::singleShot(0, &dialog, [d = &dialog] { d->done(QDialog::Accepted); });
    }

private:
    QString m_sucesso;
};

inline Preparado::Valor valorMotor(const ctb::db::Value& v)
{
    switch (v.kind()) {
    case ctb::db::Value::Kind::Null:
        return {};
    case ctb::db::Value::Kind::Int:
        return v.asInt();
    case ctb::db::Value::Kind::Date:
        return Data{diasMotor(v.asDate())};
    case ctb::db::Value::Kind::DateTime:
        return Momento(v.asDateTime());
    default:
        return v.asString().toUtf8();
    }
}

// A lot's entries and their group rows gone, outside the measure, so the next
// round posts everything anew.
inline void LimparLote(ctb::db::Connection& c, int lote)
{
    c.execute(QStringLiteral("delete from ACBM19LCRE where LCCODIGO in (select LCSEQUENCIA from ACBM19LC where "
                             "LCLOTE = %1)")
                  .arg(lote));
    c.execute(QStringLiteral("delete from ACBM19LC where LCLOTE = %1").arg(lote));
    c.shared().commitRetaining();
}

inline qint64 LancamentosDoLote(ctb::db::Connection& c, int lote)
{
    return c.scalar(QStringLiteral("select count(*) from ACBM19LC where LCLOTE = %1").arg(lote)).asInt();
}

// The window's search is run and its text and values kept for the floor ("?" for
// each value); then one import runs unmeasured, its success answered.
inline void SelecaoEPrimeiraRodada(ctb::ui::Button& pesquisar, ctb::db::Query& q, ctb::ui::Button& executar,
                                   const QString& sucesso, QByteArray& sql, std::vector<Preparado::Valor>& valores)
{
    pesquisar.click();
    const ctb::db::ParsedSql s = ctb::db::parseNamedParams(q.sql());
    sql = s.sql.toUtf8();
    for (const QString& nome : s.names)
        valores.push_back(valorMotor(q.param(nome)));
    q.close();
    Atendente atendente(sucesso);
    ctb::ui::setModalObserver(&atendente);
    executar.click();
    ctb::ui::setModalObserver(nullptr);
    if (!atendente.inesperado.isEmpty())
        qFatal("%s", qPrintable(atendente.inesperado));
}

// The import benchmarks' program: the benchmarks run, then the window, the data
// module and the benchmark's database (`liberar`) are freed in that order.
inline int ProgramaImportacao(int argc, char** argv, const std::function<void()>& liberar)
{
    QApplication app(argc, argv);
    ctb::ui::setupApplication(app);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (ctb::monthly_routines::fmCtbRotinaMensal)
        ctb::monthly_routines::fmCtbRotinaMensal->Close();
    ::DestruirDataCtb();
    liberar();
    return 0;
}

}  // namespace bench
