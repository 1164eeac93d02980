/*
 * Lays the closing balances of several periods side by side in cdsTmp, with percentage columns
 * between chosen pairs. The three public layouts share one path: they list the periods as blocks,
 * gather one LinhaLayout per account with a slot per block, describe the columns, then call
 * definir to build the dataset and preencher to fill it. The monthly layout reads the blocks
 * already in cdsBalancete, while the yearly and half-yearly ones have gerarBlocos clear and
 * rebuild that dataset first. Columns point to blocks by index, so the block list and the column
 * list must agree in order.
 */
#include "uCTBRelatoriosNovosAnaliticos.h"

#include "Udatamod.h"
#include "uCTBRelatoriosNovosAcumulado.h"
#include "uCTBRelatoriosNovosBalancete.h"
#include "uCTBRelatoriosNovosContas.h"
#include "uLog.h"
#include "uMensagens.h"
#include "uTextos.h"
#include "uValores.h"

#include <QCoreApplication>
#include <algorithm>
#include <map>
#include <optional>

namespace ctb::reports {

using namespace ctb::db;

namespace {

QString marca(const char* metodo) { return QStringLiteral("[TfmCTBRelatoriosNovos.%1]").arg(QLatin1String(metodo)); }
QString anoTexto(int ano) { return QStringLiteral("%1").arg(ano, 4, 10, QLatin1Char('0')); }
QString mesTexto(int mes) { return QStringLiteral("%1").arg(mes, 2, 10, QLatin1Char('0')); }

// How each layout turns two periods V (earlier) and W (later) into a change.
enum class Regra { Meses, Anos, Semestres };

// The change is w as a percentage of v, less 100: v = 300 and w = 400 give 133.33 and so 33.33,
// cut and not rounded in the first two rules. The rules part when v is not positive: Meses answers
// -100, Anos answers 0, and Semestres answers 0 for zero but still divides by a negative, so that
// v = -200 and w = -300 give 150 - 100 = 50.
Currency percentual(Regra regra, Currency v, Currency w)
{
    const Currency cem(100);
    switch (regra) {
    case Regra::Meses:
        return v > Currency() ? Currency::divide(w * 100, v, RoundMode::TowardZero).trunc2() - cem : -cem;
    case Regra::Anos:
        return v > Currency() ? Currency::divide(w * 100, v, RoundMode::TowardZero).trunc2() - cem : Currency();
    case Regra::Semestres:
        return v.isZero() ? Currency() : w * 100 / v - cem;
    }
    return Currency();
}

// A column of the layout: a period (the block whose closing balance it shows) or
// the percentage between two blocks.
struct Coluna {
    QString nome, rotulo;
    // A value of 0 or more marks a period column; -1 marks a percentage, and then v and w must
    // both be valid block indexes, because preencher uses them unchecked.
    int bloco = -1;
    int v = -1, w = -1;
};

struct LinhaLayout {
    QString conta, tipo;
    // An empty entry means that no row was found for the block; preencher leaves such a cell unset
    // instead of writing a zero.
    std::vector<std::optional<Currency>> valores;  // by block
};

// cdsTmp defined anew: the account, its hidden type, then the layout's columns.
void definir(ClientDataSet& tmp, const std::vector<Coluna>& colunas)
{
    tmp.close();
    tmp.clearFields();
    tmp.addField(QStringLiteral("CONTA"), FieldType::String, 60).setDisplayLabel(QStringLiteral("Conta"));
    tmp.addField(QStringLiteral("TIPO"), FieldType::String, 1).setVisible(false);
    for (const Coluna& c : colunas) {
        const bool periodo = c.bloco >= 0;
        // Numbers: the grid shows them right-aligned.
        Field& f = tmp.addField(c.nome, FieldType::Numeric, 0, 4);
        f.setDisplayLabel(periodo ? c.rotulo : QStringLiteral("%"));
        f.setDisplayFormat(QStringLiteral("###,###,##0.00"));
        f.setDisplayWidth(periodo ? 15 : 8);
    }
    tmp.createDataSet();
}

void preencher(ClientDataSet& tmp, const std::vector<Coluna>& colunas, const std::vector<LinhaLayout>& linhas,
               Regra regra)
{
    // Fields are looked up once, in column order, so campos[i] belongs to colunas[i]. The names
    // must be those that definir created from the same list, so definir has to run first.
    std::vector<Field*> campos;
    for (const Coluna& c : colunas)
        campos.push_back(&tmp.fieldByName(c.nome));
    Field& conta = tmp.fieldByName(QStringLiteral("CONTA"));
    Field& tipo = tmp.fieldByName(QStringLiteral("TIPO"));
    {
        db::ControlsDisabled semControles(tmp);
        for (const LinhaLayout& l : linhas) {
            tmp.append();
            conta.setAsString(l.conta);
            tipo.setAsString(l.tipo);
            for (std::size_t i = 0; i < colunas.size(); ++i) {
                const Coluna& c = colunas[i];
                if (c.bloco >= 0) {
                    if (l.valores[std::size_t(c.bloco)])
                        campos[i]->setAsCurrency(*l.valores[std::size_t(c.bloco)]);
                } else if (l.valores[std::size_t(c.v)] && l.valores[std::size_t(c.w)]) {
                    // Reached only when both blocks hold a value. With one of them empty the cell
                    // stays unset, which differs from the -100 or 0 that a zero earlier balance
                    // gives.
                    campos[i]->setAsCurrency(
                        percentual(regra, *l.valores[std::size_t(c.v)], *l.valores[std::size_t(c.w)]));
                }
            }
            tmp.post();
        }
    }
    tmp.first();
}

// A row of cdsBalancete as the layouts read it.
struct LinhaBalancete {
    QString ano;
    int mes = 0;
    qint64 empresa = 0;
    std::optional<qint64> codigo;  // none on cost-centre detail lines
    QString descricao, tipo;
    Currency atual;
};

// Every row, whatever the selection shows; the dataset is left as it was found.
std::vector<LinhaBalancete> lerBalancete(ClientDataSet& cds)
{
    std::vector<LinhaBalancete> r;
    const QString filtro = cds.filter();
    const bool filtrado = cds.filtered();
    const Bookmark onde = cds.bookmark();
    cds.disableControls();
    // The order matters: the filter text is replaced while filtering is off, filtering then
    // returns to its former state, and the bookmark is sought once the same rows are visible
    // again. Both the normal exit and the exception path run it, so that controls do not stay
    // disabled.
    auto restaurar = [&] {
        cds.setFiltered(false);
        cds.setFilter(filtro);
        cds.setFiltered(filtrado);
        if (onde.isValid())
            cds.gotoBookmark(onde);
        cds.enableControls();
    };
    try {
        cds.setFiltered(false);
        const Field& ano = cds.fieldByName(QStringLiteral("ANO"));
        const Field& mes = cds.fieldByName(QStringLiteral("MES"));
        const Field& empresa = cds.fieldByName(QStringLiteral("PACODIGO"));
        const Field& codigo = cds.fieldByName(QStringLiteral("PCCODIGO"));
        const Field& descricao = cds.fieldByName(QStringLiteral("PCDESCRICAO"));
        const Field& tipo = cds.fieldByName(QStringLiteral("PCTIPO"));
        const Field& atual = cds.fieldByName(QStringLiteral("SLD_ATUAL"));
        for (cds.first(); !cds.eof(); cds.next())
            r.push_back({ano.asString(), int(mes.asInteger()), empresa.asInteger(),
                         codigo.isNull() ? std::nullopt : std::optional<qint64>(codigo.asInteger()),
                         descricao.asString(), tipo.asString(), atual.asCurrency()});
    } catch (...) {
        restaurar();
        throw;
    }
    restaurar();
    return r;
}

// A block of the years and halves layouts: December or June of a year.
struct Bloco {
    int ano, mes;
};

// The year the layout starts from; anything but a whole number aborts.
int anoInicialValido(const QString& anoInicial, const QString& marcaRotina)
{
    bool ok = false;
    const int ano = anoInicial.trimmed().toInt(&ok);
    if (!ok) {
        // The end mark is logged here because the notice that follows aborts, and the caller's own
        // closing log line is not reached.
        ug::Log(marcaRotina, QStringLiteral("***FIM"));
        ug::MostraAviso(QStringLiteral("Erro: Exercício inicial informado é inválido."), true);
    }
    return ano;
}

// cdsBalancete rebuilt with one block per period, each rolled up alone so that
// its synthetic totals are its own year's; the layout rows by position, each
// block listing the same chart in the same order.
std::vector<LinhaLayout> gerarBlocos(DadosRelatorio& dados, int empresa, const QString& listaEmpresas,
                                     const std::vector<Bloco>& blocos)
{
    ClientDataSet& cds = dados.cdsBalancete;
    LimparClientDataSet(cds);
    MascararOrdenacoes(cds);
    // These layouts are not consolidated: false leaves the single company or the typed list, so
    // the keys of saldos carry real company codes and not 999.
    const SelecaoEmpresas sel = SelecionarEmpresas(empresa, listaEmpresas, false);
    const QDate primeiro(blocos.front().ano, blocos.front().mes, 1);
    const QDate ultimo(blocos.back().ano, blocos.back().mes, 1);
    // Stored rows must be current up to the last block before the chart and the balances are read.
    SaldosEmDia(sel, ultimo);
    // The chart is taken for the first block's month alone (day 1 plus daysInMonth() - 1 gives its
    // last day, 30 June for a June block) and serves the later blocks too, whose values come from
    // saldos.
    const std::vector<ContaConsulta> contas =
        ContasDoPeriodo(sel, QStringLiteral("Balancete"), primeiro, primeiro.addDays(primeiro.daysInMonth() - 1));
    const std::vector<qint64> pais = RetornaSuperioresContas(contas, sel, empresa);
    // Distinct months: the years layout asks for {12}, the halves layout for {6, 12}, which keeps
    // the months between out of the read.
    std::vector<int> meses;
    for (const Bloco& b : blocos)
        if (std::find(meses.begin(), meses.end(), b.mes) == meses.end())
            meses.push_back(b.mes);
    const SaldosPorConta saldos = SaldosDoPeriodo(sel, primeiro, ultimo, meses);

    {
        db::ControlsDisabled semControles(cds);
        for (const Bloco& b : blocos) {
            const QDate periodo(b.ano, b.mes, 1);
            for (std::size_t i = 0; i < contas.size(); ++i) {
                const ContaConsulta& c = contas[i];
                // An account with no stored row for the month keeps this default and still gets
                // its line: the blocks must list the same accounts for the match by position
                // below.
                SaldoMes s;
                const auto linhas = saldos.find({c.empresa, c.codigo});
                if (linhas != saldos.end())
                    for (const SaldoMes& m : linhas->second)
                        if (m.periodo == periodo)
                            s = m;
                // The row is left open by this call and posted next. pais runs parallel to contas,
                // so index i must serve both.
                AcrescentarLinhaConta(cds, c, pais[i], {s.anterior, s.atual, s.debito, s.credito}, b.mes,
                                      anoTexto(b.ano), {}, false);
                cds.post();
                QCoreApplication::processEvents();
            }
            // Rolled up before the next block is appended; the month and year name the block to
            // total.
            CalcularSaldosContas(cds, b.mes, b.ano);
        }
    }

    std::vector<LinhaLayout> linhas;
    // A counter per block turns the n-th row of that block into layout row n. Block 0 creates the
    // rows with their description and type, so its rows have to be read before those of the other
    // blocks; a row beyond the list is dropped.
    std::vector<std::size_t> posicao(blocos.size(), 0);
    for (const LinhaBalancete& l : lerBalancete(cds)) {
        for (std::size_t k = 0; k < blocos.size(); ++k) {
            if (l.mes != blocos[k].mes || l.ano != anoTexto(blocos[k].ano))
                continue;
            const std::size_t i = posicao[k]++;
            if (k == 0)
                linhas.push_back({l.descricao, l.tipo, std::vector<std::optional<Currency>>(blocos.size())});
            if (i < linhas.size())
                linhas[i].valores[k] = l.atual;
        }
    }
    return linhas;
}

}  // namespace

void GerarBalanceteHorizontal(DadosRelatorio& dados, int meses, int mesInicial, const QString& ano)
{
    const QString mark = marca("GerarBalanceteHorizontal");
    ug::Log(mark, QStringLiteral("***INICIO"));
    // The period's months; past December the year moves on.
    std::vector<Bloco> blocos;
    const int ano0 = ano.trimmed().toInt();
    // Counting months from zero lets the division carry the year: from month 11 of 2023, k = 2
    // gives 12 / 12 = 1 and 12 % 12 + 1 = 1, which is 01/2024. At least one month is needed, as
    // blocos.front() is read below.
    for (int k = 0; k < meses; ++k)
        blocos.push_back({ano0 + (mesInicial - 1 + k) / 12, (mesInicial - 1 + k) % 12 + 1});

    // Each pair of months followed by its percentage, named after the month that
    // would follow, counting upward from the first.
    std::vector<Coluna> colunas;
    // c counts the months since the last percentage, k is the next block and m the number for the
    // PERC name. Four months from November run through six columns: two months, PERC13, two
    // months, PERC15. m does not wrap at 12, which keeps the names distinct. With three months the
    // last one has no percentage.
    int c = 0, m = mesInicial, k = 0;
    for (int n = 0; n < meses + meses / 2; ++n) {
        if (c == 2) {
            colunas.push_back({QStringLiteral("PERC%1").arg(m), QString(), -1, k - 2, k - 1});
            c = 0;
        } else {
            const Bloco& b = blocos[std::size_t(k)];
            colunas.push_back({QStringLiteral("MES") + mesTexto(b.mes) + u'-' + anoTexto(b.ano),
                               ug::RetornaMesExtenso(b.mes) + u'/' + anoTexto(b.ano), k});
            ++k;
            ++c;
            ++m;
        }
    }
    definir(dados.cdsTmp, colunas);

    const std::vector<LinhaBalancete> lidas = lerBalancete(dados.cdsBalancete);
    // One layout row per account of the first month, found again by its company
    // and code (never by description: two accounts may share one).
    std::vector<LinhaLayout> linhas;
    // emplace reports false for a key already present, so a repeated company and code keeps its
    // first row, and the indexes in the map stay in step with linhas.
    std::map<std::pair<qint64, qint64>, std::size_t> contas;
    const QString anoInicial = anoTexto(blocos.front().ano);
    for (const LinhaBalancete& l : lidas)
        if (l.codigo && l.mes == blocos.front().mes && l.ano == anoInicial &&
            contas.emplace(std::make_pair(l.empresa, *l.codigo), linhas.size()).second)
            linhas.push_back({l.descricao, l.tipo, std::vector<std::optional<Currency>>(blocos.size())});
    // Second pass: the row's period picks the block. Accounts absent from the first month are
    // passed over, as are rows without a code.
    for (const LinhaBalancete& l : lidas) {
        if (!l.codigo)
            continue;
        const auto conta = contas.find({l.empresa, *l.codigo});
        if (conta == contas.end())
            continue;
        for (std::size_t b = 0; b < blocos.size(); ++b)
            if (l.mes == blocos[b].mes && l.ano == anoTexto(blocos[b].ano))
                linhas[conta->second].valores[b] = ug::Trunc2Casas(l.atual);
    }
    preencher(dados.cdsTmp, colunas, linhas, Regra::Meses);
    ug::Log(mark, QStringLiteral("***FIM"));
}

void GerarBalanceteHorizontalAA(DadosRelatorio& dados, int empresa, const QString& listaEmpresas,
                                const QString& anoInicial)
{
    const QString mark = marca("GerarBalanceteHorizontalAA");
    ug::Log(mark, QStringLiteral("***INICIO"));
    const int y0 = anoInicialValido(anoInicial, mark);
    std::vector<Bloco> blocos;
    for (int y = y0; y <= y0 + 4; ++y)
        blocos.push_back({y, 12});
    const std::vector<LinhaLayout> linhas = gerarBlocos(dados, empresa, listaEmpresas, blocos);

    auto ano = [&](int k) {
        return Coluna{QStringLiteral("12-") + anoTexto(y0 + k), QStringLiteral("12/") + anoTexto(y0 + k), k};
    };
    // Percentage k compares block k with block k - 1 and is named for the year after k: from 2020,
    // perc(1) compares 2020 with 2021 and is called PERC2022.
    auto perc = [&](int k) { return Coluna{QStringLiteral("PERC") + anoTexto(y0 + k + 1), QString(), -1, k - 1, k}; };
    // The pairs do not overlap, so the change from the second year to the third is not shown, and
    // the fifth year closes the row without a percentage.
    const std::vector<Coluna> colunas = {ano(0), ano(1), perc(1), ano(2), ano(3), perc(3), ano(4)};
    definir(dados.cdsTmp, colunas);
    preencher(dados.cdsTmp, colunas, linhas, Regra::Anos);
    ug::Log(mark, QStringLiteral("***FIM"));
}

void GerarBalanceteVertical(DadosRelatorio& dados, int empresa, const QString& listaEmpresas,
                            const QString& anoInicial)
{
    const QString mark = marca("GerarBalanceteVertical");
    ug::Log(mark, QStringLiteral("***INICIO"));
    const int y0 = anoInicialValido(anoInicial, mark);
    std::vector<Bloco> blocos;
    for (int y = y0; y <= y0 + 2; ++y)
        for (int q : {6, 12})
            blocos.push_back({y, q});
    const std::vector<LinhaLayout> linhas = gerarBlocos(dados, empresa, listaEmpresas, blocos);

    // 06-Y, PERCY-1, 12-Y, PERCY-2 for each year; the last half has no successor.
    std::vector<Coluna> colunas;
    // Unlike the years, neighbouring halves are all compared: six blocks give five percentages and
    // eleven columns. From 2020, PERC2020-1 compares June with December and PERC2020-2 compares
    // December with June 2021.
    for (int k = 0; k < int(blocos.size()); ++k) {
        const Bloco& b = blocos[std::size_t(k)];
        colunas.push_back({mesTexto(b.mes) + u'-' + anoTexto(b.ano), mesTexto(b.mes) + u'/' + anoTexto(b.ano), k});
        if (k + 1 < int(blocos.size()))
            colunas.push_back({QStringLiteral("PERC") + anoTexto(b.ano) + (b.mes == 6 ? QStringLiteral("-1") : QStringLiteral("-2")), QString(), -1,
                               k, k + 1});
    }
    definir(dados.cdsTmp, colunas);
    preencher(dados.cdsTmp, colunas, linhas, Regra::Semestres);
    // lerBalancete put the cursor back where it had found it, so the rebuilt dataset is moved to
    // its first row here.
    dados.cdsBalancete.first();
    ug::Log(mark, QStringLiteral("***FIM"));
}

}  // namespace ctb::reports
