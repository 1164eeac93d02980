#pragma once
// Export layout 2, "Layout 2 - Domínio": the active company's entries of a period
// as a Domínio file, one batch of type "X" per exported entry.

#include <QDate>
#include <QList>
#include <QString>
#include <functional>

namespace ctb::monthly_routines {

class TfmCtbRotinaMensal;

// What the user answers before the file is written, as typed.
struct RespostasDominio {
    QString empresa;   // the company's code in the outside system
    QString tipoNota;  // "01" to "05"
    QString sistema;   // "1", "2" or "0"
    QString filial;    // the branch's code in the outside system
    QString usuario;
};

// Rows of one account and contra-account that a batch "X" cannot carry: each
// one side of a posting whose other side is not a single row (see PorLancamento).
struct PernaDominio {
    qint64 conta = 0, contrapartida = 0;
    QList<qint64> sequencias;
};

// The file's lines for the answers given: the header, per entry date in
// ascending order a 02 and a 03 line for each posting (the counter restarting on
// each date), and the trailer. A leg has no line and is returned, grouped by its
// accounts: a file with legs left out does not add up to the period's entries, and
// the caller writes none. An account without its export code stops with its
// message, naming the account; one too long for its field, or an amount past
// fifteen digits, raises CampoNaoCabe. The branch and lot texts filter as the
// tab's other layouts do.
QList<PernaDominio> LinhasLayout02Dominio(const QDate& inicio, const QDate& fim, const QString& lote,
                                          const QString& filial, const RespostasDominio& respostas,
                                          const std::function<void(const QString&)>& escrever);

// The routine behind "Layout 2 - Domínio": asks the codes, checks every account
// of the period has its export code (listing those that do not), asks the user
// and writes "ctb_exportacao/ExpLanc" + stamp + ".txt", or, when the period
// holds legs, lists them under "Validação de contas." and writes none. A
// cancelled question ends it with no file.
void ExportaCTB_Layout02_Dominio(TfmCtbRotinaMensal& janela, const QDate& inicio, const QDate& fim,
                                 const QString& lote, const QString& filial);

}  // namespace ctb::monthly_routines
