#include "uExecuta.h"

#include "Controls.h"
#include "Form.h"

#include <QProcess>
#include <QTimer>
#include <QVBoxLayout>

namespace ug {

FimExecucao Executa(const QString& comando, const QStringList& argumentos, const QString& pasta, bool aguardar,
                    QString* erro)
{
    QStringList partes = QProcess::splitCommand(comando);
    if (partes.isEmpty()) {
        if (erro)
            *erro = QStringLiteral("Nenhum programa informado.");
        return FimExecucao::NaoIniciou;
    }
    const QString programa = partes.takeFirst();
    partes += argumentos;

    QProcess processo;
    processo.setWorkingDirectory(pasta);
    processo.setProgram(programa);
    processo.setArguments(partes);
    if (!aguardar) {
        if (processo.startDetached())
            return FimExecucao::Terminou;
        if (erro)
            *erro = processo.errorString();
        return FimExecucao::NaoIniciou;
    }

    processo.setProcessChannelMode(QProcess::ForwardedChannels);
    processo.start();
    if (!processo.waitForStarted()) {
        if (erro)
            *erro = processo.errorString();
        return FimExecucao::NaoIniciou;
    }

    ctb::ui::Form janela(QStringLiteral("fmAguardaPrograma"));
    janela.setCaption(QStringLiteral("Aguarde..."));
    janela.setBorderStyle(ctb::ui::BorderStyle::Dialog);
    janela.setPosition(ctb::ui::Position::ScreenCenter);
    auto* layout = new QVBoxLayout(&janela);
    layout->addWidget(new ctb::ui::Label(QStringLiteral("laPrograma"),
                                         QStringLiteral("Executando: ") + comando + u' ' + argumentos.join(u' ')));
    auto* bbCancelar = new ctb::ui::Button(QStringLiteral("bbCancelar"), QStringLiteral("&Cancelar"));
    layout->addWidget(bbCancelar);

    bool terminou = false;
    auto encerrar = [&] {
        if (processo.state() != QProcess::NotRunning) {
            processo.kill();
            processo.waitForFinished(5000);
        }
    };
    QObject::connect(&processo, &QProcess::finished, &janela, [&] {
        terminou = true;
        janela.setModalResult(ctb::ui::ModalResult::Ok);
    });
    QObject::connect(&processo, &QProcess::errorOccurred, &janela, [&](QProcess::ProcessError e) {
        if (e == QProcess::Crashed) {
            terminou = true;
            janela.setModalResult(ctb::ui::ModalResult::Ok);
        }
    });
    // A program that ended before the window showed closes it as soon as it shows.
    janela.OnShow = [&] {
        QTimer::singleShot(0, &janela, [&] {
            if (processo.state() == QProcess::NotRunning)
                terminou = true;
            if (terminou)
                janela.setModalResult(ctb::ui::ModalResult::Ok);
        });
    };
    bbCancelar->OnClick = [&] { janela.setModalResult(ctb::ui::ModalResult::Cancel); };
    janela.ShowModal();
    if (terminou)
        return FimExecucao::Terminou;
    encerrar();
    return FimExecucao::Cancelada;
}

}  // namespace ug
