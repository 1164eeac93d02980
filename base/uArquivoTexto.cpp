#include "uArquivoTexto.h"

#include "Controls.h"
#include "Form.h"
#include "Messages.h"
#include "Output.h"
#include "Udatamod.h"
#include "uExecuta.h"
#include "uMensagens.h"

#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPainter>
#include <QPrinter>
#include <QVBoxLayout>
#include <stdexcept>

namespace ug {

namespace {

QFont fonteFixa(int pontos)
{
    QFont f(QStringLiteral("Courier New"), pontos);
    f.setStyleHint(QFont::Monospace);
    f.setFixedPitch(true);
    return f;
}

}  // namespace

QString LerArquivoTexto(const QString& arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            QStringLiteral("Relatório não encontrado: %1.").arg(QFileInfo(arquivo).fileName()).toStdString());
    QString t = ctb::report::fromTextFile(f.readAll());
    return t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
}

bool ImprimirArquivo(const QString& arquivo)
{
    QPrinter impressora(QPrinter::HighResolution);
    return ImprimirArquivo(arquivo, impressora);
}

bool ImprimirArquivo(const QString& arquivo, QPrinter& impressora)
{
    const QString texto = LerArquivoTexto(arquivo);
    impressora.setDocName(QFileInfo(arquivo).fileName());
    if (!ctb::ui::msg::print(impressora, QStringLiteral("Imprimir ") + QFileInfo(arquivo).fileName()))
        return false;
    QPainter p;
    if (!p.begin(&impressora))
        throw std::runtime_error(QStringLiteral("Não foi possível imprimir %1.").arg(arquivo).toStdString());
    p.setFont(fonteFixa(9));
    const QRect area = p.viewport();
    const int altura = p.fontMetrics().lineSpacing();
    int y = 0;
    const QStringList paginas = texto.split(u'\f');
    for (int i = 0; i < paginas.size(); ++i) {
        if (i > 0) {
            impressora.newPage();
            y = 0;
        }
        QStringList linhas = paginas[i].split(u'\n');
        if (i == paginas.size() - 1 && !linhas.isEmpty() && linhas.last().isEmpty())
            linhas.removeLast();
        for (const QString& l : linhas) {
            if (y + altura > area.height()) {
                impressora.newPage();
                y = 0;
            }
            p.drawText(0, y + p.fontMetrics().ascent(), l);
            y += altura;
        }
    }
    p.end();
    return true;
}

void VisualizarArquivo(const QString& arquivo)
{
    const QString texto = LerArquivoTexto(arquivo);
    auto* janela = new ctb::ui::Form(QStringLiteral("fmVisualizadorTexto"));
    janela->setDefaultCloseAction(ctb::ui::CloseAction::Free);
    janela->setCaption(QFileInfo(arquivo).fileName());
    janela->resize(900, 600);
    auto* layout = new QVBoxLayout(janela);
    auto* meTexto = new ctb::ui::Memo(QStringLiteral("meTexto"), janela);
    meTexto->setReadOnly(true);
    meTexto->setLineWrapMode(QPlainTextEdit::NoWrap);
    meTexto->setFont(fonteFixa(10));
    meTexto->setText(texto);
    layout->addWidget(meTexto);
    janela->Show();
}

namespace {
std::function<void(const QString&)>& abridor()
{
    static std::function<void(const QString&)> f;
    return f;
}
}  // namespace

void MostrarArquivo(const QString& arquivo)
{
    if (abridor()) {
        abridor()(arquivo);
        return;
    }
    const QString visualizador = dmGlobal->VisualizadorRelatorios();
    if (visualizador.isEmpty()) {
        VisualizarArquivo(arquivo);
        return;
    }
    if (Executa(visualizador, {arquivo}, dmGlobal->sCaminhoSistema, false) == FimExecucao::NaoIniciou)
        MostraAviso(QStringLiteral("Visualizador de relatórios não encontrado."), false);
}

void DefinirMostrarArquivo(std::function<void(const QString&)> abrir) { abridor() = std::move(abrir); }

bool EditarArquivo(const QString& arquivo, const QString& titulo)
{
    QString texto;
    if (QFile::exists(arquivo))
        texto = LerArquivoTexto(arquivo);
    ctb::ui::Form janela(QStringLiteral("fmEditorTexto"));
    janela.setCaption(titulo);
    janela.resize(700, 450);
    auto* layout = new QVBoxLayout(&janela);
    auto* meTexto = new ctb::ui::Memo(QStringLiteral("meTexto"), &janela);
    meTexto->setFont(fonteFixa(10));
    meTexto->setText(texto);
    layout->addWidget(meTexto);
    auto* botoes = new QHBoxLayout;
    auto* bbSalvar = new ctb::ui::Button(QStringLiteral("bbSalvar"), QStringLiteral("&Salvar"), &janela);
    auto* bbCancelar = new ctb::ui::Button(QStringLiteral("bbCancelar"), QStringLiteral("&Cancelar"), &janela);
    bbCancelar->setModalResult(ctb::ui::ModalResult::Cancel);
    bool salvo = false;
    bbSalvar->OnClick = [&] {
        QString t = meTexto->text();
        if (!t.isEmpty() && !t.endsWith(u'\n'))
            t += u'\n';
        if (!ctb::report::saveTextFile(t, arquivo))
            throw std::runtime_error(QStringLiteral("Não foi possível gravar o arquivo %1.").arg(arquivo).toStdString());
        salvo = true;
        janela.setModalResult(ctb::ui::ModalResult::Ok);
    };
    botoes->addStretch();
    botoes->addWidget(bbSalvar);
    botoes->addWidget(bbCancelar);
    layout->addLayout(botoes);
    janela.ShowModal();
    return salvo;
}

}  // namespace ug
