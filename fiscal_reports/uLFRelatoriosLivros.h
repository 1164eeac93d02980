#pragma once
// What the book registers (ICMS/IPI, PIS/COFINS, ISSQN) share in their lines:
// padded fields, amounts and dates in their patterns, the rule, the label line
// of a cancelled or denied document, the observation cut in pieces, the
// partner names read once per code and the denial reason.

#include "Currency.h"
#include "uLFRelatoriosFiltro.h"
#include "uLFRelatoriosTexto.h"
#include "uLFContaNosTotais.h"

#include <QDate>
#include <QString>
#include <functional>
#include <map>

namespace ctb::db {
class Field;
class Query;
}

namespace ctb::fiscal_reports {

class TfmLFRelatorios64;
struct ContextoRelatorio;
struct ArgumentosLF;

namespace livro {

extern const QString DuasCasas;    // "###,###,##0.00"
extern const QString TresCasas;    // "###,###,##0.000"
extern const QString QuatroCasas;  // "###,###,##0.0000"

// Each text below is first as the print's bytes hold it (ug::TextoUmByte: a
// character a byte, "?" for what the code page lacks, a control character a
// blank), so widths are counted in bytes.
// A text left-aligned in `largura`. A longer one loses its trailing blanks and
// then prints whole: a cut code or number would name another document.
QString Texto(const QString& texto, int largura);
// A caption right-aligned in `largura`, printed whole.
QString Direita(const QString& texto, int largura);
// A name left-aligned and cut to `largura`.
QString Nome(const QString& texto, int largura);
QString Brancos(int largura);
// An amount right-aligned in `largura`, in its pattern.
QString Valor(Currency valor, int largura, const QString& formato = DuasCasas);
// An amount in its pattern, no padding.
QString Valor(Currency valor);
QString Data(const QDate& data);  // "DD/MM/YYYY"
QString Dia(const QDate& data);   // the day, "00"

// Bytes `de` (from 1) to `de` + `quantos` - 1 of the trimmed observation.
QString Observacao(const QString& observacao, int de, int quantos);

// The identity that opens a cancelled or denied line.
struct Identidade {
    QString especie, serie, numero, estado;
    QDate data;
};
// Widths of the identity's species, series, number and day; the state takes 2.
struct LargurasIdentidade {
    int especie, serie, numero, dia;
};
// Species, series, number, day, state, each trimmed with a blank after all but
// the state; then 21 blanks, the label in 19, 20 blanks, the label in 19, 18
// blanks and the third item (the label in 19, or the denial reason in 70).
QString LinhaCancelada(const Identidade& id, const LargurasIdentidade& w);
QString LinhaDenegada(const Identidade& id, const LargurasIdentidade& w, const QString& motivo);

// "coluna = <the bound text>": the value as long as it is, so a value longer
// than the column compares unequal instead of failing the statement.
QString Igual(const QString& coluna, const QString& parametro, const QString& texto);

// A register's column read once per code in a run: partner names, the
// operation's settings.
class Nomes {
public:
    // `campo` of `tabela` where `chave` equals the code.
    Nomes(QString campo, QString tabela, QString chave);
    QString nome(const QString& codigo);

private:
    QString m_campo, m_tabela, m_chave;
    std::map<QString, QString> m_lidos;
};
// The suppliers' names for entries, the customers' for exits.
Nomes NomesDosParceiros(bool entradas);

// The reason of a denied document (ACEM14NE with NEAUTORIZADO 'D'), "" when
// none. With `serieComE` (exits) any series beginning with "E" instead of the
// document's.
struct Documento {
    QString numero, serie, filial, emitente, operacao;
};
QString MotivoDenegacao(const Documento& d, bool serieComE);

using Situacao = frame::Situacao;

// The columns every register's detail row has, found once before the first row.
struct ColunasLivro {
    explicit ColunasLivro(db::Query& q);
    // Denied over cancelled.
    Situacao situacao() const;
    Identidade identidade() const;
    Documento documento() const;

    db::Field &especie, &serie, &numero, &dataDoc, &emitente, &estado, &contabil, &cfop;
    db::Field &observacao, &cancelado, &codSit, &filial, &operacao;
};

// Each row of `q`: a cancelled or denied one appends its label line (the
// identity in `w`, the reason read for the row's series or, `serieComE`, any
// "E" one); a normal one runs `normal`.
void Percorrer(TfmLFRelatorios64& janela, db::Query& q, const ColunasLivro& d, const LargurasIdentidade& w,
               bool serieComE, const std::function<void()>& normal);

// Runs a register's body over its detail (`a.consultas[0]`; none, nothing). A
// failure shows "Erro: ao gerar Relatório dos Livros de <livro>.\r" and its
// text and stops the search, traced under `marca` when one is given; the lines
// already appended stay and the detail is closed however it ends.
void Montar(TfmLFRelatorios64& janela, const ArgumentosLF& a, const QString& livro, const QString& marca,
            const std::function<void(db::Query& detalhe)>& corpo);

// The named totals of cdsTmp: reset, then `chaves` at 0.
void CriarTotais(TfmLFRelatorios64& janela, std::initializer_list<const char*> chaves);
// Adds `valor` to the total `chave` when it truncated to cents is above 0.
void SomarPositivo(TfmLFRelatorios64& janela, const QString& chave, Currency valor);
// `chave` + " R$ " + its total, left-aligned in `largura`.
QString LinhaTotal(TfmLFRelatorios64& janela, const QString& chave, int largura = 44);

}  // namespace livro
}  // namespace ctb::fiscal_reports
