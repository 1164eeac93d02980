#include "uAtualizaBanco.h"

#include "Connection.h"
#include "DbError.h"
#include "Ending.h"
#include "ProgressWindow.h"
#include "ScriptRunner.h"
#include "uJanela.h"
#include "uLog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

namespace ug {

namespace {

const QString Marca = QStringLiteral("[UgIniciar]");

void registrarAplicados(const QStringList& aplicados)
{
    for (const QString& nome : aplicados)
        Log(Marca, QStringLiteral("Script aplicado: ") + nome);
}

// Another attachment holds what the update needs: a row, or a table it changes.
bool emUsoPorOutro(const ctb::db::DbError& e)
{
    using K = ctb::db::DbError::Kind;
    return e.kind() == K::LockConflict || e.kind() == K::UpdateConflict || e.kind() == K::DatabaseInUse;
}

}  // namespace

AtualizacaoInterrompida::AtualizacaoInterrompida()
    : std::runtime_error("A atualização do banco de dados foi interrompida; continua na próxima abertura.")
{
}

ctb::ui::ErrorText FalhaAtualizacao(const std::exception& e)
{
    const QString detalhe = QString::fromUtf8(e.what());
    if (dynamic_cast<const AtualizacaoInterrompida*>(&e))
        return {detalhe, {}};
    if (auto* mudado = dynamic_cast<const ctb::db::ScriptChanged*>(&e))
        return {QStringLiteral("O script %1 mudou desde que a atualização do banco de dados parou nele: termine-a com a "
                               "versão do programa que a começou.")
                    .arg(mudado->script()),
                detalhe};
    if (auto* forma = dynamic_cast<const ctb::db::ShapeDiffers*>(&e))
        return {QStringLiteral("O banco de dados tem %1 %2 como %3, e o script %4 %5 faz como %6: acerte-%5; a "
                               "atualização continua na próxima abertura.")
                    .arg(forma->column() ? QStringLiteral("a coluna") : QStringLiteral("o índice"), forma->object(),
                         forma->found(), forma->script(), forma->column() ? QStringLiteral("a") : QStringLiteral("o"),
                         forma->expected()),
                detalhe};
    const auto* script = dynamic_cast<const ctb::db::ScriptError*>(&e);
    const ctb::db::DbError* banco = script ? script->engineError() : dynamic_cast<const ctb::db::DbError*>(&e);
    if (banco && emUsoPorOutro(*banco))
        return {QStringLiteral("O banco de dados está em uso por outro programa; a atualização continua na próxima "
                               "abertura."),
                detalhe};
    if (banco && banco->kind() == ctb::db::DbError::Kind::RuleRefusal)
        return {banco->userText(), detalhe};
    if (script && script->statementNumber() > 0)
        return {QStringLiteral("Falha ao atualizar o banco de dados: %1, instrução %2 (linha %3).")
                    .arg(script->script())
                    .arg(script->statementNumber())
                    .arg(script->line()),
                detalhe};
    if (script)
        return {QStringLiteral("Falha ao atualizar o banco de dados: %1.").arg(script->script()), detalhe};
    const ctb::ui::ErrorText t = ctb::ui::errorText(e);
    return {QStringLiteral("Falha ao atualizar o banco de dados: ") + t.text, t.detail};
}

QString TextoAtualizacao(const QString& script, int instrucao, int instrucoes)
{
    return QStringLiteral("Atualizando o banco de dados: %1 (instrução %2 de %3).\n"
                          "A atualização não pode ser cancelada: aguarde o fim, sem fechar o programa.")
        .arg(script)
        .arg(instrucao)
        .arg(instrucoes);
}

QStringList AtualizarBanco(ctb::db::Connection& banco, const QString& pastaEsquema)
{
    auto passo = [](const ctb::db::ScriptProgress& p) {
        return TextoAtualizacao(p.script, p.statement, p.statements).section(u'\n', 0, 0);
    };
    // Without windows (a program with no QApplication) the update runs here.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        const QStringList aplicados =
            ctb::db::applyScripts(banco, pastaEsquema, [&](const ctb::db::ScriptProgress& p) { Log(Marca, passo(p)); });
        registrarAplicados(aplicados);
        return aplicados;
    }

    // Where the update stands, written by its thread and read by this one.
    std::mutex guarda;
    ctb::db::ScriptProgress andamento;
    bool novo = false;
    QStringList aplicados;
    std::exception_ptr erro;
    // A signal ends the update: its thread stops before its next statement, and
    // the statement under way is cancelled.
    struct Parada {};
    std::atomic<bool> parar = false, terminou = false;
    QEventLoop espera;
    std::thread trabalho([&] {
        try {
            aplicados = ctb::db::applyScripts(banco, pastaEsquema, [&](const ctb::db::ScriptProgress& p) {
                if (parar)
                    throw Parada{};
                const std::lock_guard<std::mutex> g(guarda);
                andamento = p;
                novo = true;
            });
        } catch (...) {
            erro = std::current_exception();
        }
        terminou = true;
        QMetaObject::invokeMethod(&espera, [&espera] { espera.quit(); }, Qt::QueuedConnection);
    });

    QElapsedTimer relogio;
    relogio.start();
    bool mostrando = false;
    auto olhar = [&] {
        ctb::db::ScriptProgress p;
        bool mudou;
        {
            const std::lock_guard<std::mutex> g(guarda);
            p = andamento;
            mudou = std::exchange(novo, false);
        }
        if (p.script.isEmpty())
            return;  // nothing begun yet
        const QString texto = TextoAtualizacao(p.script, p.statement, p.statements);
        if (mudou)
            Log(Marca, passo(p));
        if (!mostrando && relogio.elapsed() >= MomentoAtualizacaoMs) {
            PreparaSplashForm(p.total, texto, QStringLiteral("Mostrar"));
            SplashForm().moveTo(p.done);
            mostrando = true;
        } else if (mostrando && mudou) {
            SplashForm().moveTo(p.done, texto);
        }
    };
    QTimer tique;
    tique.setInterval(50);
    QObject::connect(&tique, &QTimer::timeout, olhar);
    tique.start();
    espera.exec();
    // The loop ends before the update only when the program ends on a signal.
    if (!terminou) {
        parar = true;
        Log(Marca, QStringLiteral("Atualização interrompida pelo sinal %1.").arg(ctb::ui::endingSignal()));
        while (!terminou) {
            banco.cancelOperation();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    trabalho.join();
    tique.stop();
    if (mostrando)
        PreparaSplashForm(0, QString(), QStringLiteral("Ocultar"));
    if (parar && erro)
        throw AtualizacaoInterrompida();
    if (erro)
        std::rethrow_exception(erro);
    registrarAplicados(aplicados);
    return aplicados;
}

}  // namespace ug
