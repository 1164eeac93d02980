#pragma once
// What the monthly routines' benchmarks share: the answer to a run's success
// message, the values the window binds as the engine interface takes them, and
// the program that alternates rounds.

#include "Controls.h"
#include "Modal.h"
#include "Query.h"
#include "Preparado.h"
#include "Rodadas.h"
#include "SqlParams.h"

#include "Application.h"
#include "TavoCtb70.h"
#include "uCtbRotinaMensal.h"

#include <QApplication>
#include <cstdio>
#include <QDialog>
#include <benchmark/benchmark.h>
#include <functional>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace bench {

// The success is answered (with the count some runs append to it), and the
// `pergunta` given with "Não"; anything else shown is kept and closed.
class Atendente : public ctb::ui::ModalObserver {
public:
    explicit Atendente(QString sucesso, QString pergunta = {})
        : m_sucesso(std::move(sucesso)), m_pergunta(std::move(pergunta))
    {
    }
    QString inesperado;
    void modalStarting(QDialog& dialog, const ctb::ui::Shown& shown) override
    {
        const QString texto = shown.text.trimmed();
        // The count, when there is one, comes on a line of its own.
        const bool sucesso = shown.kind == ctb::ui::DialogKind::Warning && texto.startsWith(m_sucesso) &&
                             (texto.size() == m_sucesso.size() || texto.at(m_sucesso.size()) == QLatin1Char('\r') ||
                              texto.at(m_sucesso.size()) == QLatin1Char('\n'));
        const bool pergunta = !m_pergunta.isEmpty() && texto == m_pergunta;
        if (!sucesso && !pergunta)
            inesperado = shown.text;
        const int resposta = pergunta ? QDialog::Rejected : QDialog::Accepted;
        QTimer::singleShot(0, &dialog, [d = &dialog, resposta] { d->done(resposta); });
    }

private:
    QString m_sucesso, m_pergunta;
};

// The measured rounds of `executar`, each after `antes` (unmeasured) when given;
// a message nobody expected ends them with its text.
inline void Rodadas(benchmark::State& state, ctb::ui::Button& executar, Atendente& atendente,
                    const std::function<void()>& antes = {})
{
    ctb::ui::setModalObserver(&atendente);
    for (auto _ : state) {
        if (antes) {
            state.PauseTiming();
            antes();
            state.ResumeTiming();
        }
        executar.click();
        if (!atendente.inesperado.isEmpty()) {
            state.SkipWithError(qPrintable(atendente.inesperado));
            break;
        }
    }
    ctb::ui::setModalObserver(nullptr);
}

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

// An import benchmark's database: a copy of the sample, its data module, and
// the window's selection ("?" for its values) with the values it binds.
struct BancoImportacao {
    QTemporaryDir dir;
    std::unique_ptr<ug::TdmGlobal> dm;
    QByteArray selecao;
    std::vector<Preparado::Valor> valores;
};

// The monthly routines' window, shown once and set by `preparar` then.
inline ctb::monthly_routines::TfmCtbRotinaMensal&
JanelaRotinaMensal(const std::function<void(ctb::monthly_routines::TfmCtbRotinaMensal&)>& preparar)
{
    if (!ctb::monthly_routines::fmCtbRotinaMensal) {
        ShowJanelaCtb("fmCtbRotinaMensal");
        preparar(*ctb::monthly_routines::fmCtbRotinaMensal.get());
    }
    return *ctb::monthly_routines::fmCtbRotinaMensal.get();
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

// A program of alternating rounds: the application, the rounds asked (5 by
// default), the data module over a copy of the sample database named `nome`;
// then the window on the module's data. Prints `piso`, what the floor does and
// leaves out, first. Freed in the order the module wants:
// the dialogs' answerer, the window, the module's data, the data module.
struct ProgramaRodadas {
    ProgramaRodadas(int& argc, char** argv, const QString& nome, const char* piso)
        : app(argc, argv), rodadas(argc > 1 ? std::max(1, std::atoi(argv[1])) : 5)
    {
        std::printf("Floor: %s\n", piso);
        ctb::ui::setupApplication(app);
        dm = dadosSobreCopia(nome, dir);
    }
    ~ProgramaRodadas()
    {
        ctb::ui::setModalObserver(nullptr);
        janela.reset();
        ::DestruirDataCtb();
        dm.reset();
    }
    ProgramaRodadas(const ProgramaRodadas&) = delete;
    ProgramaRodadas& operator=(const ProgramaRodadas&) = delete;

    // Once the data the rounds need is in place.
    ctb::monthly_routines::TfmCtbRotinaMensal& Janela(ctb::ui::ModalObserver& respostas)
    {
        ::CriarDataCtb();
        ctb::ui::setModalObserver(&respostas);
        janela = std::make_unique<ctb::monthly_routines::TfmCtbRotinaMensal>();
        return *janela;
    }

    // Ours and the floor alternately, each round first the side the last ran
    // second, `esvaziar` before each run; `falha` names what a run left wrong
    // (empty when nothing). Prints the medians under `titulo`; the exit code.
    int Alternar(const std::function<void()>& esvaziar, const std::function<double()>& nosso,
                 const std::function<double()>& piso, const std::function<QString()>& falha, const QString& titulo)
    {
        std::vector<double> n, f;
        try {
            for (int r = 0; r < rodadas; ++r)
                for (const bool eNosso : {r % 2 == 0, r % 2 != 0}) {
                    esvaziar();
                    (eNosso ? n : f).push_back(eNosso ? nosso() : piso());
                    if (const QString texto = falha(); !texto.isEmpty()) {
                        std::fprintf(stderr, "%s\n", qPrintable(texto));
                        return 1;
                    }
                }
        } catch (const Firebird::FbException& e) {
            std::fprintf(stderr, "%s\n", textoDaFalha(e).constData());
            return 1;
        }
        const double nossa = mediana(n), dele = mediana(f);
        std::printf("%s, %d rounds (medians)\nours  %.2f s\nfloor %.2f s\nratio %.2f\n", qPrintable(titulo), rodadas,
                    nossa, dele, nossa / dele);
        return 0;
    }

    QApplication app;
    const int rodadas;
    QTemporaryDir dir;
    std::unique_ptr<ug::TdmGlobal> dm;
    std::unique_ptr<ctb::monthly_routines::TfmCtbRotinaMensal> janela;
};

}  // namespace bench
