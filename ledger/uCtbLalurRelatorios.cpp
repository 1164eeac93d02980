/*
 * Holds the in-memory tables behind the LALUR reports and sends the reports to the preview or the
 * printer. AdicionarRegistroParteA fills the Part A table one call at a time, reaching it through
 * the global form, and a call with limpar empties it before a new run. Rows have to be in place
 * before ImprimirParteA, because the report is prepared at that moment. For Part B only the
 * table's layout and the printing are here. Each kind of report goes through the same executar.
 */
#include "uCtbLalurRelatorios.h"

#include "Output.h"
#include "Preview.h"
#include "uExtenso.h"
#include "uMensagens.h"
#include "uValores.h"

#include <QPrinter>
#include <stdexcept>

namespace ctb::ledger {

using db::ClientDataSet;
using db::FieldType;

// Must point to a form before AdicionarRegistroParteA is called, which throws while it is null.
TfmCtbLalurRelatorios* fmCtbLalurRelatorios = nullptr;

namespace {

const QString FormatoValor = QStringLiteral("###,###,##0.00");

// Amounts are exact: four places, shown with two.
void valor(ClientDataSet& d, const char* nome)
{
    d.addField(QLatin1String(nome), FieldType::Numeric, 0, 4).setDisplayFormat(FormatoValor);
}

QString f(const char* nome) { return QLatin1String(nome); }

}  // namespace

TfmCtbLalurRelatorios::TfmCtbLalurRelatorios()
    : cdsParteA(QStringLiteral("cdsParteA")), cdsParteB(QStringLiteral("cdsParteB"))
{
    cdsParteA.addField(f("DATA"), FieldType::Date);
    cdsParteA.addField(f("HISTORICO"), FieldType::String, 400);
    valor(cdsParteA, "VALOR");
    valor(cdsParteA, "ADICOES");
    valor(cdsParteA, "EXCLUSOES");
    cdsParteA.addField(f("TIPO"), FieldType::String, 1);
    cdsParteA.addField(f("NIVEL"), FieldType::Integer);
    cdsParteA.addField(f("PCCODIGO"), FieldType::Integer);
    cdsParteA.addField(f("PCDESCRICAO"), FieldType::String, 60);
    cdsParteA.createDataSet();

    cdsParteB.addField(f("DATA"), FieldType::Date);
    cdsParteB.addField(f("HISTORICO"), FieldType::String, 400);
    cdsParteB.addField(f("MES"), FieldType::Integer);
    valor(cdsParteB, "VALORCORRIGIR");
    valor(cdsParteB, "COEFICIENTE");
    valor(cdsParteB, "DEBITO");
    valor(cdsParteB, "CREDITO");
    valor(cdsParteB, "SALDO");
    cdsParteB.addField(f("SALDOID"), FieldType::String, 1);
    cdsParteB.addField(f("CONTA"), FieldType::String, 100);
    cdsParteB.createDataSet();
}

// Writes a number of sheets in words by taking an amount in words and removing the currency. The
// gender changes too, since "folhas" is feminine: a text such as VINTE E DOIS REAIS ends as VINTE
// E DUAS.
QString TfmCtbLalurRelatorios::FolhasPorExtenso(int folhas)
{
    const QStringList linhas =
        ug::ValorExtenso(2, Currency(folhas), QString(), QString(), 2, 60, QStringLiteral(" "), 5).split(u'\n');
    // Only the first two lines of the text are used; a missing one counts as empty.
    QString texto = linhas.value(0) + linhas.value(1).trimmed();
    texto.remove(QStringLiteral("REAIS")).remove(QStringLiteral("REAL"));
    texto.replace(QStringLiteral("UM"), QStringLiteral("UMA")).replace(QStringLiteral("DOIS"), QStringLiteral("DUAS"));
    return texto.trimmed();
}

// The document is prepared in full before either output. noTopo matters only for the preview,
// which takes over the document; printing goes straight to a default QPrinter, with no dialog.
void TfmCtbLalurRelatorios::executar(report::Report& relatorio, bool visualizar, bool noTopo)
{
    report::Document doc = relatorio.prepare();
    if (visualizar) {
        report::PreviewOptions opcoes;
        opcoes.stayOnTop = noTopo;
        report::preview(std::move(doc), opcoes);
        return;
    }
    QPrinter impressora(QPrinter::HighResolution);
    report::print(doc, impressora);
}

void TfmCtbLalurRelatorios::ImprimirTermos(bool visualizar)
{
    // Both pages count: 3 to 7 is five sheets and 4 to 4 is one. A final page of 4 after an
    // initial 5 gives 0 and is refused.
    if (PaginaFinal - PaginaInicial + 1 <= 0) {
        ug::MostraAviso(QStringLiteral("A página final deve ser maior ou igual à página inicial."), false);
        return;
    }
    executar(*rlrpImpTermos(), visualizar, false);
}

void TfmCtbLalurRelatorios::ImprimirParteA(bool visualizar) { executar(*rlrpImpParteA(), visualizar, false); }

void TfmCtbLalurRelatorios::ImprimirParteB(bool visualizar) { executar(*rlrpImpParteB(), visualizar, true); }

QString FormataNivelConta(int nivel)
{
    // Two spaces a level, from 4 at level 2 to 16 at level 8. Level 1 and anything out of range
    // get no indent.
    if (nivel < 2 || nivel > 8)
        return {};
    return QString(2 * nivel, u' ');
}

namespace {

// The last line of the account whose amount column is above zero, from the end;
// positions the table on it.
bool ultimaLinhaComValor(ClientDataSet& d, qint64 codigo)
{
    for (d.last(); !d.bof(); d.prior()) {
        if (d.fieldByName(f("PCCODIGO")).asInteger() == codigo
            && d.fieldByName(f("VALOR")).asCurrency() > Currency())
            return true;
        // Stops at the first record by its number as well, without counting on prior() to report
        // the beginning.
        if (d.recNo() == 1)
            break;
    }
    return false;
}

// Positions the table on the account's first line.
bool linhaDaConta(ClientDataSet& d, qint64 codigo)
{
    return d.locate(f("PCCODIGO"), {db::Value(codigo)});
}

// Starts a line and leaves it unposted, so the caller can add the amounts and must then post. An
// invalid date leaves DATA unset, which the account heading lines use.
void linha(ClientDataSet& d, const QDateTime& data, const QString& historico, const QString& tipo, int nivel,
           qint64 codigo, const QString& descricao)
{
    d.append();
    if (data.isValid())
        d.fieldByName(f("DATA")).setValue(data.date());
    d.fieldByName(f("HISTORICO")).setValue(historico);
    d.fieldByName(f("TIPO")).setValue(tipo);
    d.fieldByName(f("NIVEL")).setValue(nivel);
    d.fieldByName(f("PCCODIGO")).setValue(codigo);
    d.fieldByName(f("PCDESCRICAO")).setValue(descricao);
}

void definir(ClientDataSet& d, const char* campo, Currency v) { d.fieldByName(f(campo)).setAsCurrency(v); }

}  // namespace

void AdicionarRegistroParteA(const QDateTime& data, const QString& rotulo, const QString& tipo,
                             const QString& descricao, const QString& ordenacao, int nivel, qint64 codigo,
                             Currency valor, Currency adicao, Currency exclusao, bool limpar, bool lancamentos)
{
    if (!fmCtbLalurRelatorios)
        throw std::logic_error("AdicionarRegistroParteA: no LALUR report form");
    ClientDataSet& d = fmCtbLalurRelatorios->cdsParteA;
    // Left unfiltered whatever happens.
    struct SemFiltro {
        ClientDataSet& d;
        ~SemFiltro() { d.setFiltered(false); }
    } semFiltro{d};
    // The searches below must see every line; with a filter on, an account could seem new and get
    // a second heading.
    d.setFiltered(false);

    const QString nome = descricao.trimmed();
    if (limpar) {
        d.emptyDataSet();
        return;
    }
    // Accounts of type S get a line of their own on each call, with amounts cut to two places and
    // nothing accumulated.
    if (tipo == u"S") {
        linha(d, data, rotulo, tipo, nivel, codigo, nome);
        definir(d, "VALOR", ug::Trunc2Casas(valor));
        definir(d, "ADICOES", ug::Trunc2Casas(adicao));
        definir(d, "EXCLUSOES", ug::Trunc2Casas(exclusao));
        d.post();
        return;
    }
    if (tipo != u"A")
        return;

    // The search also positions the table on the account's first line, which the assessment branch
    // edits further down.
    const bool novaConta = !linhaDaConta(d, codigo);
    const QString cabecalho = ordenacao + QStringLiteral(" - ") + descricao;
    if (lancamentos) {
        if (novaConta) {
            linha(d, QDateTime(), cabecalho, tipo, nivel, codigo, nome);
            d.post();
        }
        // The account's additions so far move to its newest addition line.
        Currency acumulado;
        // With additions of 100 and then 50, the first line starts with 100 in ADICOES. The second
        // call sets that to zero and writes 150 on the new line, while VALOR keeps 100 and 50. The
        // total thus moves down without being counted twice in the column.
        if (ultimaLinhaComValor(d, codigo)) {
            acumulado = d.fieldByName(f("ADICOES")).asCurrency();
            d.edit();
            definir(d, "ADICOES", Currency());
            d.post();
        }
        linha(d, data, rotulo, tipo, nivel, codigo, nome);
        definir(d, "VALOR", ug::Trunc2Casas(adicao));
        definir(d, "EXCLUSOES", ug::Trunc2Casas(exclusao));
        definir(d, "ADICOES", ug::Trunc2Casas(adicao + acumulado));
        d.post();
        return;
    }

    // Assessment: one line per account, summing it.
    if (novaConta) {
        linha(d, QDateTime(), cabecalho, tipo, nivel, codigo, nome);
        definir(d, "VALOR", adicao);
        definir(d, "EXCLUSOES", exclusao);
        d.post();
    }
    // Edits the line just posted or the one the search found, so nothing may move the table in
    // between.
    d.edit();
    if (d.fieldByName(f("VALOR")).asCurrency() > Currency())
        definir(d, "ADICOES", d.fieldByName(f("ADICOES")).asCurrency() + adicao);
    // A new line already received its exclusion above, and adding it again would double it. A
    // first exclusion of 30 stays 30, and a later one of 20 makes 50.
    if (!novaConta)
        definir(d, "EXCLUSOES", d.fieldByName(f("EXCLUSOES")).asCurrency() + exclusao);
    d.post();
}

}  // namespace ctb::ledger
