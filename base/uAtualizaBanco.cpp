#include "uAtualizaBanco.h"

#include "Connection.h"
#include "ProgressWindow.h"
#include "ScriptRunner.h"
#include "uJanela.h"
#include "uLog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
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

}  // namespace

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
    QEventLoop espera;
    std::thread trabalho([&] {
        try {
            aplicados = ctb::db::applyScripts(banco, pastaEsquema, [&](const ctb::db::ScriptProgress& p) {
                const std::lock_guard<std::mutex> g(guarda);
                andamento = p;
                novo = true;
            });
        } catch (...) {
            erro = std::current_exception();
        }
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
    trabalho.join();
    tique.stop();
    if (mostrando)
        PreparaSplashForm(0, QString(), QStringLiteral("Ocultar"));
    if (erro)
        std::rethrow_exception(erro);
    registrarAplicados(aplicados);
    return aplicados;
}

}  // namespace ug
