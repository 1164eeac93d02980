/*
 * Runs the outside report program and handles the listing file it leaves in the system folder. A
 * caller removes the old listing, runs the program, and goes on to print or show the listing only
 * when the run returned true. That one file is what ties the steps together, so their order
 * matters.
 */
#include "uProgramaRelatorio.h"

#include "Controls.h"
#include "Output.h"
#include "Udatamod.h"
#include "uArquivoTexto.h"
#include "uExecuta.h"
#include "uMensagens.h"

#include <QDir>
#include <QFile>

namespace ug {

QString NoCaminhoSistema(const QString& nome) { return QDir(dmGlobal->sCaminhoSistema).filePath(nome); }

void RemoverListagemAnterior()
{
    QFile listagem(NoCaminhoSistema(QString::fromLatin1(kListagemRelatorio)));
    // No earlier listing is fine; only one that exists and cannot be removed raises the notice.
    if (listagem.exists() && !listagem.remove())
        MostraAviso(QStringLiteral("Não foi possível remover a listagem anterior %1: %2")
                        .arg(QDir::toNativeSeparators(listagem.fileName()), listagem.errorString()),
                    true);
}

bool ExecutarProgramaRelatorio(const QString& comando)
{
    const QString pasta = QDir::toNativeSeparators(QDir(dmGlobal->sCaminhoSistema).absolutePath());
    if (comando.isEmpty()) {
        MostraAviso(QStringLiteral("Programa de relatórios não configurado. Arquivos gerados em ") + pasta + u'.',
                    false);
        return false;
    }
    QString erro;
    switch (Executa(comando, {QStringLiteral("/p:1")}, dmGlobal->sCaminhoSistema, true, &erro)) {
    case FimExecucao::Terminou:
        return true;
    case FimExecucao::NaoIniciou:
        MostraAviso(QStringLiteral("Não foi possível iniciar o programa de relatórios (%1): %2").arg(comando, erro),
                    false);
        return false;
    // A cancelled wait gives no message, just false, so the caller must not go on to the listing.
    case FimExecucao::Cancelada:
        break;
    }
    return false;
}

void MostrarListagemRelatorio(bool imprimir)
{
    const QString nome = QString::fromLatin1(kListagemRelatorio);
    const QString listagem = NoCaminhoSistema(nome);
    if (!QFile::exists(listagem))
        MostraAviso(QStringLiteral("Relatório não encontrado: %1.").arg(nome), true);
    if (imprimir) {
        ImprimirArquivo(listagem);
        return;
    }
    MostrarArquivo(listagem);
}

void MostraExemploRelatorioMemo(ctb::ui::Memo& memo, const QString& prefixo, int indice)
{
    // Cleared before the early returns, so a negative index or a file that does not open leaves no
    // previous sample on view.
    memo.clear();
    if (indice < 0)
        return;
    // Two digits are the minimum width: index 7 gives 07, index 100 gives 100.
    QFile f(NoCaminhoSistema(prefixo + QStringLiteral("%1.lst").arg(indice, 2, 10, QLatin1Char('0'))));
    if (!f.open(QIODevice::ReadOnly))
        return;
    QString t = ctb::report::fromTextFile(f.readAll());
    memo.setText(t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

}  // namespace ug
