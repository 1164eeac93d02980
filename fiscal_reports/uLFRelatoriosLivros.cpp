/*
 * Turns the detail rows of a book register into lines of text and keeps its named totals. Montar
 * runs a register's body over the detail query and closes it afterwards; Percorrer walks a query
 * and picks, by the row's situation, a label line or the caller's own step, reading the row
 * through ColunasLivro. The totals live in the window's cdsTmp, so CriarTotais has to come before
 * SomarPositivo and LinhaTotal.
 */
#include "uLFRelatoriosLivros.h"

#include "PtBr.h"
#include "Query.h"
#include "uDados.h"
#include "uLFRelatorios64.h"
#include "uLFRelatoriosContexto.h"
#include "uLFRelatoriosRotinas.h"
#include "uLFRelatoriosTexto.h"
#include "uLog.h"
#include "uMensagens.h"
#include "uRegistro.h"
#include "uTextos.h"
#include "uValores.h"

#include <QScopeGuard>
#include <algorithm>

namespace ctb::fiscal_reports::livro {

// The header's extern declarations give these constants external linkage; without them a const at
// this level would be private to this file.
const QString DuasCasas = QStringLiteral("###,###,##0.00");
const QString TresCasas = QStringLiteral("###,###,##0.000");
const QString QuatroCasas = QStringLiteral("###,###,##0.0000");

namespace {
// The labels, a blank either side.
const QString Cancelada = u' ' + frame::RotuloSituacao(Situacao::Cancelada) + u' ';
const QString Denegada = u' ' + frame::RotuloSituacao(Situacao::Denegada) + u' ';

// Testing for the blank alone is enough, since control characters have already become blanks in
// TextoUmByte.
QString semBrancosFinais(QString t)
{
    while (t.endsWith(u' '))
        t.chop(1);
    return t;
}

// The part common to both label lines; `terceiro` arrives already padded. With widths 5, 3, 9 and
// 2 the identity takes 19 characters, 4 blanks and 2 for the state, 25 in all; the next 97 hold
// blanks and the two labels, so the third item starts at column 123 if nothing overflows.
QString rotulos(const Identidade& id, const LargurasIdentidade& w, const QString& rotulo, const QString& terceiro)
{
    return Texto(id.especie.trimmed(), w.especie) + u' ' + Texto(id.serie.trimmed(), w.serie) + u' '
           + Texto(id.numero.trimmed(), w.numero) + u' ' + Texto(Dia(id.data), w.dia) + u' '
           + Texto(id.estado.trimmed(), 2) + Brancos(21) + Direita(rotulo, 19) + Brancos(20) + Direita(rotulo, 19)
           + Brancos(18) + terceiro;
}
}  // namespace

// Padding comes after the strip because the strip may leave the text too short: "AB" with four
// blanks, in a width of 4, becomes "AB" and then gets two blanks back.
QString Texto(const QString& texto, int largura)
{
    const QString t = ug::TextoUmByte(texto);
    return (t.size() > largura ? semBrancosFinais(t) : t).leftJustified(largura, u' ');
}

QString Direita(const QString& texto, int largura) { return ug::TextoUmByte(texto).rightJustified(largura, u' '); }

QString Nome(const QString& texto, int largura) { return ug::RetornaCampoTamanho(texto, largura); }

// A negative width gives an empty text.
QString Brancos(int largura) { return QString(std::max(0, largura), u' '); }

QString Valor(Currency valor, int largura, const QString& formato) { return TextoValor(valor, formato, largura); }

QString Valor(Currency valor) { return ptbr::formatNumber(valor, DuasCasas); }

QString Data(const QDate& data) { return ptbr::formatDate(data, QStringLiteral("dd/mm/yyyy")); }

// The 5th gives "05"; an invalid date gives an empty text, which the label line pads to a blank
// day.
QString Dia(const QDate& data) { return data.isValid() ? ptbr::formatNumber(std::int64_t(data.day()), "00") : QString(); }

// Trimming follows the conversion, so control characters at the ends, by then blanks, go too. `de`
// counts from 1 and mid from 0: pieces (1, 40) and (41, 40) join without gap or overlap, and a
// start past the end gives an empty text.
QString Observacao(const QString& observacao, int de, int quantos)
{
    return ug::TextoUmByte(observacao).trimmed().mid(de - 1, quantos);
}

QString LinhaCancelada(const Identidade& id, const LargurasIdentidade& w)
{
    return rotulos(id, w, Cancelada, Direita(Cancelada, 19));
}

// The reason is cut to 70, then trimmed and aligned again, so a short one ends in the same column
// as a long one.
QString LinhaDenegada(const Identidade& id, const LargurasIdentidade& w, const QString& motivo)
{
    return rotulos(id, w, Denegada, Direita(Nome(motivo, 70).trimmed(), 70));
}

// For column fcod, parameter c and text "123" this gives "fcod = cast(:c as varchar(3))". The
// lower limit of 1 keeps the cast valid for an empty text. Column and parameter names go into the
// statement itself, so they must come from the code and not from typed data; the caller binds the
// value.
QString Igual(const QString& coluna, const QString& parametro, const QString& texto)
{
    return QStringLiteral("%1 = cast(:%2 as varchar(%3))")
        .arg(coluna, parametro)
        .arg(std::clamp<qsizetype>(texto.size(), 1, 8191));
}

Nomes::Nomes(QString campo, QString tabela, QString chave)
    : m_campo(std::move(campo)), m_tabela(std::move(tabela)), m_chave(std::move(chave))
{
}

// An empty result is kept as well, so a code without a name is not queried again. The code is the
// map's key exactly as given, and a name changed in the table meanwhile is not noticed.
QString Nomes::nome(const QString& codigo)
{
    const auto it = m_lidos.find(codigo);
    if (it != m_lidos.end())
        return it->second;
    const QString nome = ug::CarregaDado(m_campo, m_tabela, QStringLiteral("where ") + Igual(m_chave, "c", codigo),
                                         {{QStringLiteral("c"), codigo}});
    m_lidos.emplace(codigo, nome);
    return nome;
}

// Each call returns an object with nothing read yet, so one should be kept for the whole run;
// making one per row would lose the reuse.
Nomes NomesDosParceiros(bool entradas)
{
    return entradas ? Nomes(QStringLiteral("Fnome"), QStringLiteral("AUGC0501"), QStringLiteral("fcod"))
                    : Nomes(QStringLiteral("nome"), QStringLiteral("AUGC0301"), QStringLiteral("codigo_cliente"));
}

// Conditions and bound values are built side by side, and each name in the statement needs its
// value. With `serieComE` the series is a fixed pattern, so no "s" is bound. Nothing is remembered
// between calls: each one runs its query.
QString MotivoDenegacao(const Documento& d, bool serieComE)
{
    QString condicao = QStringLiteral("where ") + Igual("medocumento", "d", d.numero);
    ug::Params valores = {{QStringLiteral("d"), d.numero}};
    if (serieComE) {
        condicao += QStringLiteral(" and meserie like 'E%'");
    } else {
        condicao += QStringLiteral(" and ") + Igual("meserie", "s", d.serie);
        valores.emplace_back(QStringLiteral("s"), d.serie);
    }
    condicao += QStringLiteral(" and ") + Igual("mefilial", "f", d.filial) + QStringLiteral(" and ")
                + Igual("clcodigo", "c", d.emitente) + QStringLiteral(" and ") + Igual("ofcodigo", "o", d.operacao)
                + QStringLiteral(" and neautorizado = 'D'");
    valores.emplace_back(QStringLiteral("f"), d.filial);
    valores.emplace_back(QStringLiteral("c"), d.emitente);
    valores.emplace_back(QStringLiteral("o"), d.operacao);
    return ug::CarregaDado(QStringLiteral("NEMOTIVO"), QStringLiteral("ACEM14NE"), condicao, valores);
}

// The members are references to the query's fields, so they show whichever row the query stands
// on, and this object must not outlive the query.
ColunasLivro::ColunasLivro(db::Query& q)
    : especie(q.fieldByName("ESPECIE")), serie(q.fieldByName("SERIE")), numero(q.fieldByName("NUMERO_DOCUMENTO")),
      dataDoc(q.fieldByName("DATA_DOC_FIS")), emitente(q.fieldByName("EMITENTE")), estado(q.fieldByName("ESTADO")),
      contabil(q.fieldByName("VALOR_CONTABIL")), cfop(q.fieldByName("CODIGO_FISCAL")),
      observacao(q.fieldByName("FMOBSERVACAO")), cancelado(q.fieldByName("CANCELADO")), codSit(q.fieldByName("COD_SIT")),
      filial(q.fieldByName("FILIAL")), operacao(q.fieldByName("OPERACAO"))
{
}

Situacao ColunasLivro::situacao() const { return frame::SituacaoDoRegistro(cancelado.asString(), codSit.asString()); }

Identidade ColunasLivro::identidade() const
{
    // The values follow the order in which Identidade declares its members, state before date. The
    // first four are all strings, so swapping two would still compile.
    return {especie.asString(), serie.asString(), numero.asString(), estado.asString(), dataDoc.asDate()};
}

Documento ColunasLivro::documento() const
{
    return {numero.asString(), serie.asString(), filial.asString(), emitente.asString(), operacao.asString()};
}

// `normal` takes no argument: it reads the current row through the same `d`, which must therefore
// have been built from this `q`. It must leave the query on its row, because the loop does the
// moving.
void Percorrer(TfmLFRelatorios64& j, db::Query& q, const ColunasLivro& d, const LargurasIdentidade& w, bool serieComE,
               const std::function<void()>& normal)
{
    for (q.first(); !q.eof(); q.next()) {
        switch (d.situacao()) {
        case Situacao::Normal:
            normal();
            break;
        case Situacao::Cancelada:
            Adicionar(j, LinhaCancelada(d.identidade(), w));
            break;
        case Situacao::Denegada:
            // The reason costs one query for each denied row.
            Adicionar(j, LinhaDenegada(d.identidade(), w, MotivoDenegacao(d.documento(), serieComE)));
            break;
        }
    }
}

void Montar(TfmLFRelatorios64& j, const ArgumentosLF& a, const QString& livro, const QString& marca,
            const std::function<void(db::Query&)>& corpo)
{
    db::Query* detalhe = a.consultas.empty() ? nullptr : a.consultas[0];
    if (!detalhe)
        return;
    // Released whatever happens; the lines already appended stay.
    const auto fechar = qScopeGuard([detalhe] { detalhe->close(); });
    // Only std::exception is turned into the message; anything else passes through, and the guard
    // above still closes the detail.
    try {
        corpo(*detalhe);
    } catch (const std::exception& e) {
        // A warning already shown stopped the work: it says why.
        if (ug::OperacaoAbortada(e))
            throw;
        const QString texto = ug::TratarExcecao(e);
        if (!marca.isEmpty())
            ug::Log(marca, QStringLiteral(" EXCEPTION --> ") + texto);
        // The closing true makes the warning abort, so the caller does not go on to later steps
        // such as the summaries.
        ug::MostraAviso(QStringLiteral("Erro: ao gerar Relatório dos Livros de %1.\r").arg(livro) + texto, true);
    }
}

void CriarTotais(TfmLFRelatorios64& j, std::initializer_list<const char*> chaves)
{
    // The empty key matches no row once the table is cleared, so this call does nothing but reset.
    // It must precede the loop, or the new rows would be wiped.
    j.TotalizarRegistros(true, QString(), Currency());
    // Keys are read as Latin-1, so they should be plain ASCII: an accented letter stored as UTF-8
    // would become two characters and the later searches would miss it.
    for (const char* chave : chaves)
        j.CriarTotalRegistro(QString::fromLatin1(chave));
}

// The test uses the amount cut to cents but the full amount is added, to be cut with the sum:
// 0.009 is skipped, however often it comes, and 1.019 on a total of 0 leaves 1.01. Negative
// amounts are skipped too, so a total here does not go down.
void SomarPositivo(TfmLFRelatorios64& j, const QString& chave, Currency valor)
{
    if (ug::Trunc2Casas(valor) > Currency())
        j.TotalizarRegistros(false, chave, valor);
}

// A total of 1234.5 under "ICMS" gives "ICMS R$ 1.234,50" and blanks up to the width; a longer
// text prints whole. A key that was not created prints as zero.
QString LinhaTotal(TfmLFRelatorios64& j, const QString& chave, int largura)
{
    return Texto(chave + QStringLiteral(" R$ ") + Valor(j.RetornaTotalRegistro(chave)), largura);
}

}  // namespace ctb::fiscal_reports::livro
