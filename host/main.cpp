// The main program: loads the base and accounting modules, opens the company
// database (embedded by default; the default file is created with the sample
// company on first run) and opens the module's windows by name. A logout or a
// shutdown (SIGTERM, SIGINT, SIGHUP) ends it by itself (Ending.h).
#include "Application.h"
#include "Controls.h"
#include "Ending.h"
#include "JanelaPrincipal.h"
#include "Messages.h"
#include "Modulos.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDate>
#include <QDir>
#include <QListWidget>
#include <QStandardPaths>
#include <cstdio>

namespace {

QString pastaDados()
{
    const QString env = qEnvironmentVariable("CTB_DATA_DIR");
    return env.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/TavoCtb")
                         : env;
}

QString pastaEsquema()
{
    const QString env = qEnvironmentVariable("CTB_SCHEMA_DIR");
    return env.isEmpty() ? QStringLiteral(CTB_SCHEMA_DIR) : env;
}

QString arquivoMaquina()
{
    const QString env = qEnvironmentVariable("CTB_MACHINE_SETTINGS");
    if (!env.isEmpty())
        return env;
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    QDir().mkpath(folder);
    return folder + QStringLiteral("/TavoCtb.ini");
}

// The detail (the engine's words) goes on the line below, and behind the box's
// "Mostrar detalhes...".
int falha(const QString& texto, bool janela, const QString& detalhe = {})
{
    std::fprintf(stderr, "%s\n", texto.toUtf8().constData());
    if (!detalhe.isEmpty())
        std::fprintf(stderr, "%s\n", detalhe.toUtf8().constData());
    if (janela)
        ctb::ui::msg::errorWithDetail(texto, detalhe);
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TavoCtb"));
    ctb::ui::setupApplication(app);

    QCommandLineParser opcoes;
    opcoes.addHelpOption();
    QCommandLineOption verificar(QStringLiteral("verificar"),
                                 QStringLiteral("Abre o banco e os módulos, mostra o banco aberto, a empresa "
                                                "ativa e as janelas, e sai."));
    opcoes.addOption(verificar);
    opcoes.process(app);
    const bool comJanela = !opcoes.isSet(verificar);

    Modulo base, contabil;
    if (!base.carregar(caminhoModulo(QStringLiteral("libTavoUg70.so"))))
        return falha(QStringLiteral("Não foi possível carregar o módulo base: ") + base.erro(), comJanela);
    if (!contabil.carregar(caminhoModulo(QStringLiteral("libTavoCtb70.so"))))
        return falha(QStringLiteral("Não foi possível carregar o módulo contábil: ") + contabil.erro(), comJanela);

    auto* iniciar = base.simbolo<int(const char*, const char*, const char*)>("UgIniciar");
    auto* erro = base.simbolo<const char*()>("UgUltimoErro");
    auto* detalhe = base.simbolo<const char*()>("UgUltimoErroDetalhe");
    auto* finalizar = base.simbolo<void()>("UgFinalizar");
    if (!iniciar || !erro || !detalhe || !finalizar)
        return falha(QStringLiteral("O módulo base não tem as funções esperadas."), comJanela);
    // From the start: the base module takes the signals back from the engine
    // once the database is open, before it brings the database up to date.
    ctb::ui::endOnSignals();
    const QString dados = pastaDados();
    if (iniciar(dados.toUtf8().constData(), pastaEsquema().toUtf8().constData(), arquivoMaquina().toUtf8().constData())
        != 0) {
        const int falhou = falha(QString::fromUtf8(erro()), comJanela, QString::fromUtf8(detalhe()));
        // Ended by a signal, the update stopped: nobody saw a box.
        const int sinal = ctb::ui::endingSignal();
        return sinal ? 128 + sinal : falhou;
    }

    int resultado = 0;
    {
        JanelaPrincipal janela(base, contabil);
        if (comJanela) {
            janela.Show();
            // A signal taken inside a box the start showed has ended no loop yet.
            const int sinal = ctb::ui::endingSignal();
            resultado = sinal ? 128 + sinal : app.exec();
        } else {
            // One line per window, name and caption separated by a tab.
            auto* banco = base.simbolo<const char*()>("UgBancoDeDados");
            std::printf("Banco de dados: %s\n", banco ? banco() : "");
            std::printf("%s | %s\n", janela.status()->panelText(0).toUtf8().constData(),
                        janela.status()->panelText(1).toUtf8().constData());
            for (int i = 0; i < janela.lista()->count(); ++i) {
                const QListWidgetItem* item = janela.lista()->item(i);
                std::printf("%s\t%s\n", item->data(JanelaPrincipal::PapelNome).toString().toUtf8().constData(),
                            item->data(JanelaPrincipal::PapelTitulo).toString().toUtf8().constData());
            }
        }
    }
    finalizar();
    return resultado;
}
