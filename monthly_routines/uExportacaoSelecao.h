#pragma once
// What the entry-export layouts share in reading the entries: the common
// selection with its bound values, the watched main statement, the accounts
// oriented by side and the progress label.

#include "Currency.h"
#include "Statement.h"
#include "uArquivoExportacao.h"

#include <QDate>
#include <QList>
#include <QString>

namespace ctb::ui {
class Label;
}

namespace ctb::monthly_routines {

// The rows of the active company in the period, with the branch and, unless a
// layout reads lots its own way, the lot: typed texts go bound, never spliced.
// `l` is the entries' alias.
struct Selecao {
    QString condicao;
    db::Params parametros;
};
Selecao selecao(const QDate& inicio, const QDate& fim, const QString& lote, const QString& filial,
                bool comLote = true);

// The main statement of a layout, shown first when the SQL is being watched.
void executar(db::Statement& s, const db::Params& parametros);

Currency moeda(const db::Value& v);
qint64 inteiro(const db::Value& v);
QString textoOuVazio(const db::Value& v);

// DEBITO, CREDITO and VALOR of a row (alias `l`): the debit account is the
// row's own when it carries the debit, else its contra-account.
extern const QString kContasOrientadas;

// The pairing key PAR (0 when both accounts are above zero, else the row's
// sequence) and the first sequence PRIMEIRA of a grouped select, up to its
// conditions: the two rows of a posting group into one, a row without a
// contra-account keeps its own.
extern const QString kParGrupo;

// The lot, document, account, contra-account, debit and credit of a row (alias
// `l`), six columns LadoLido() reads from its `lado` on, with the row's
// sequence, contra sequence and date at the indexes given.
extern const QString kLadoDoLancamento;
LadosDoLancamento::Linha LadoLido(db::Statement& s, int sequencia, int contraSequencia, int data, int lado);

// A condition that leaves out a row whose contra sequence names an earlier row
// of the same selection: of a linked posting, its first row stays.
QString SemOutroLado(const Selecao& sel);

// ":<prefixo>0, :<prefixo>1, ..." for an IN list, each value bound in `parametros`.
QString ListaLigada(const QString& prefixo, const QList<qint64>& valores, db::Params& parametros);

// "Processando..." and the row being written in the label, hidden again however the run ends.
class Andamento {
public:
    Andamento(ui::Label* rotulo, bool repintar);
    ~Andamento();
    Andamento(const Andamento&) = delete;
    Andamento& operator=(const Andamento&) = delete;
    void linha(int n);

private:
    ui::Label* m_rotulo;
    bool m_repintar;
};

}  // namespace ctb::monthly_routines
