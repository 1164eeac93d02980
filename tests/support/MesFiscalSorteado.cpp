/*
 * Draws fiscal months from a seed and writes them into the database through the tables and windows
 * that users' work goes through. SortearMesFiscal builds a plain description with no database
 * access, while GravadorMesFiscal needs registros to run before gravar, because the drawn
 * documents name the partners and operations it registers. For each month and company, gravar
 * types or issues every document, commits, sets the conversion mode and then converts what was
 * issued. Messages and refusals pile up in mensagens and recusas instead of stopping the run. All
 * random choices come from one Sorteio, so adding, removing or reordering a draw changes
 * everything drawn after it for the same seed.
 */
#include "MesFiscalSorteado.h"

#include "Controls.h"
#include "DataSet.h"
#include "DbControls.h"
#include "Field.h"
#include "PtBr.h"
#include "Sorteio.h"
#include "Statement.h"
#include "TavoCtb70.h"
#include "Udatamod.h"
#include "uLFConvJanela.h"
#include "uLFMovimento.h"
#include "uLfMovIss1.h"

#include <QApplication>
#include <QTest>

namespace ctb::test {

namespace {

using db::DataSetState;

// The rate is per hundred: 200 at 1.5 gives 3. Drawn taxes, typed lines and issued invoices all
// use this one formula, so their amounts agree.
Currency percentual(Currency valor, Currency aliquota) { return valor * aliquota / Currency(100); }

// The texts are only for descricao. A new kind needs its own case here, or the record shows an
// empty text for it.
QString texto(TipoSorteado t)
{
    switch (t) {
    case TipoSorteado::Venda: return QStringLiteral("venda");
    case TipoSorteado::Compra: return QStringLiteral("compra");
    case TipoSorteado::Devolucao: return QStringLiteral("devolução");
    case TipoSorteado::Servico: return QStringLiteral("serviço");
    case TipoSorteado::Conhecimento: return QStringLiteral("CT-e");
    case TipoSorteado::ServicoTomado: return QStringLiteral("serviço tomado");
    }
    return {};
}
QString texto(ViaSorteada v)
{
    switch (v) {
    case ViaSorteada::Digitada: return QStringLiteral("digitada no livro");
    case ViaSorteada::Iss: return QStringLiteral("digitada no ISSQN");
    case ViaSorteada::Convertida: return QStringLiteral("convertida");
    }
    return {};
}
QString texto(SituacaoSorteada s)
{
    switch (s) {
    case SituacaoSorteada::Normal: return QStringLiteral("normal");
    case SituacaoSorteada::Cancelada: return QStringLiteral("cancelada");
    case SituacaoSorteada::Denegada: return QStringLiteral("denegada");
    }
    return {};
}
// Keeps all four places even when they are zeros, so the record shows the exact amount drawn.
QString quatro(Currency c) { return ptbr::formatNumber(c, QStringLiteral("#,##0.0000")); }

// Picks a value with a chance proportional to its weight. The list must not be empty and its
// weights should be positive. T cannot be deduced from a braced list, so callers name it.
template <class T>
T pesado(Sorteio& s, const std::vector<std::pair<T, int>>& pesos)
{
    int total = 0;
    for (const auto& [v, p] : pesos)
        total += p;
    // The draw walks down the weights until it reaches zero or less. With 70, 15, 15, a draw of 70
    // stops at the first value; 71 leaves 1 after the first and stops at the second.
    int r = int(s.entre(1, total));
    for (const auto& [v, p] : pesos)
        if ((r -= p) <= 0)
            return v;
    return pesos.back().first;
}

// Draws one item to suit its document. It reads the type, route, state and operation, so documento
// must have settled those four before calling it.
ItemSorteado item(Sorteio& s, const DocumentoSorteado& d)
{
    ItemSorteado i;
    // The lower bound is zero, so an item may carry no value and its taxes then come out as zero
    // too.
    i.valor = s.valor(0, 3000);
    const bool fora = d.uf != u"SC";
    switch (d.tipo) {
    case TipoSorteado::Venda:
    case TipoSorteado::Compra:
    case TipoSorteado::Devolucao:
        i.produto = s.um<QString>({QStringLiteral("1001"), QStringLiteral("1002"), QStringLiteral("1003")});
        // Out of the state the rate is 12 with no draw made; inside it, one of four rates is
        // drawn, and zero makes the item exempt.
        i.aliquotaIcms = fora ? Currency(12) : s.um<Currency>({Currency(0), Currency(7), Currency(17), Currency(18)});
        i.isento = i.aliquotaIcms.sign() == 0;
        // Returns are left out before the chance is drawn, so they never carry IPI and use up no
        // draw for it.
        if (d.tipo != TipoSorteado::Devolucao && s.chance(30))
            i.aliquotaIpi = Currency(10);
        if (d.operacao == operacoes::CompraST) {
            // Raw 14000 is 1.4 at four places. For a value of 100 at 7%, the base is 140, 17% of
            // it is 23.80, and taking off the item's own 7.00 leaves 16.80 withheld. Even at 18%
            // the result stays positive (5.80), so digitar can test its sign.
            i.baseSt = i.valor * Currency::fromRaw(14000);
            i.icmsSt = percentual(i.baseSt, Currency(17)) - i.icms();
        }
        break;
    case TipoSorteado::Servico:
        i.produto = QStringLiteral("9001");
        // The ISS rate and the IR and CSLL below reach the database only through emitir; digitar
        // does not type them, though descricao lists them for typed services too.
        i.aliquotaIss = s.um<Currency>({Currency(2), Currency(3), Currency(5)});
        if (s.chance(40))
            i.ir = percentual(i.valor, Currency::fromRaw(15000));
        if (s.chance(40))
            i.csll = percentual(i.valor, Currency(1));
        break;
    case TipoSorteado::Conhecimento:
        // Half the transport documents are exempt. The product stays empty here and for services
        // taken.
        i.aliquotaIcms = s.chance(50) ? Currency(12) : Currency();
        i.isento = i.aliquotaIcms.sign() == 0;
        break;
    case TipoSorteado::ServicoTomado:
        i.aliquotaIss = s.um<Currency>({Currency(2), Currency(5)});
        break;
    }
    // An item the commercial module left without its product.
    if (d.via == ViaSorteada::Convertida && d.tipo != TipoSorteado::Conhecimento && s.chance(15))
        i.produto.clear();
    return i;
}

// Draws one document, settling its fields in the order later choices depend on: type, route,
// situation, partner and operation, dates, and the items last.
DocumentoSorteado documento(Sorteio& s, int empresa, int mes, int ordem)
{
    DocumentoSorteado d;
    d.empresa = empresa;
    d.filial = MesFiscalSorteado::Filial(empresa);
    d.mes = mes;
    // Company, two-digit month and three-digit order make the number unique in the draw: company
    // 1, March, fourth document gives "103004". The order must stay under 1000 for the width to
    // hold.
    d.numero = QStringLiteral("%1%2%3").arg(empresa).arg(mes, 2, 10, QChar(u'0')).arg(ordem, 3, 10, QChar(u'0'));
    d.serie = QStringLiteral("1");
    // The weights add up to 100, so each one reads as a percentage.
    d.tipo = pesado<TipoSorteado>(s, {{TipoSorteado::Venda, 30},
                                     {TipoSorteado::Compra, 20},
                                     {TipoSorteado::Devolucao, 10},
                                     {TipoSorteado::Servico, 15},
                                     {TipoSorteado::Conhecimento, 10},
                                     {TipoSorteado::ServicoTomado, 15}});
    // A service taken goes through the ISSQN window with no draw; the other types are converted in
    // 55% of cases and typed in the book in the rest.
    d.via = d.tipo == TipoSorteado::ServicoTomado ? ViaSorteada::Iss
            : s.chance(55)                         ? ViaSorteada::Convertida
                                                   : ViaSorteada::Digitada;
    // Denial is drawn only for converted invoices, as emitir has a column for it. Transport
    // documents and lines typed in the book are normal or cancelled, and lines of the ISSQN window
    // stay normal.
    if (d.via == ViaSorteada::Convertida && d.tipo != TipoSorteado::Conhecimento)
        d.situacao = pesado<SituacaoSorteada>(
            s, {{SituacaoSorteada::Normal, 70}, {SituacaoSorteada::Cancelada, 15}, {SituacaoSorteada::Denegada, 15}});
    else if (d.via != ViaSorteada::Iss)
        d.situacao = s.chance(15) ? SituacaoSorteada::Cancelada : SituacaoSorteada::Normal;
    d.modelo = d.tipo == TipoSorteado::Conhecimento ? QStringLiteral("57")
               : s.chance(10)                        ? QStringLiteral("01")
                                                     : QStringLiteral("55");
    // The default for every type; only the out-of-state sale and purchase change it, which in turn
    // fixes their ICMS rate at 12 in item.
    d.uf = QStringLiteral("SC");
    switch (d.tipo) {
    case TipoSorteado::Venda:
        if (s.chance(30)) {
            d.parceiro = QStringLiteral("00002");
            d.uf = QStringLiteral("PR");
            d.operacao = operacoes::VendaFora;
            d.cfop = QStringLiteral("06102");
        } else {
            d.parceiro = s.um<QString>({QStringLiteral("00001"), QStringLiteral("00050")});
            d.operacao = operacoes::Venda;
            d.cfop = QStringLiteral("05102");
        }
        break;
    case TipoSorteado::Compra:
        if (s.chance(25)) {
            d.parceiro = QStringLiteral("00010");
            d.uf = QStringLiteral("SP");
            d.operacao = operacoes::CompraFora;
            d.cfop = QStringLiteral("02102");
        } else if (d.via == ViaSorteada::Digitada && s.chance(30)) {
            // Only typed purchases get here, because emitir writes no substitution amounts into an
            // invoice and a converted one would lose them.
            d.parceiro = QStringLiteral("00001");
            d.operacao = operacoes::CompraST;
            d.cfop = QStringLiteral("01403");
        } else {
            d.parceiro = s.um<QString>({QStringLiteral("00001"), QStringLiteral("00050")});
            d.operacao = operacoes::Compra;
            d.cfop = QStringLiteral("01102");
        }
        break;
    case TipoSorteado::Devolucao:
        d.parceiro = QStringLiteral("00050");
        d.operacao = operacoes::Devolucao;
        d.cfop = QStringLiteral("01202");
        break;
    case TipoSorteado::Servico:
        d.parceiro = s.um<QString>({QStringLiteral("00001"), QStringLiteral("00050")});
        d.operacao = operacoes::Servico;
        d.cfop = QStringLiteral("05933");
        break;
    case TipoSorteado::Conhecimento:
        d.parceiro = QStringLiteral("00001");
        d.operacao = operacoes::Conhecimento;
        d.cfop = QStringLiteral("05353");
        break;
    case TipoSorteado::ServicoTomado:
        // The ISSQN window's own defaults.
        d.parceiro = s.chance(20) ? QString()
                                  : s.um<QString>({QStringLiteral("00001"), QStringLiteral("00010"), QStringLiteral("00050")});
        // This code is not one of those in operacoes. digitarIss types neither it nor the CFOP, so
        // both serve to describe what the window is expected to fill in.
        d.operacao = QStringLiteral("01");
        d.cfop = QStringLiteral("05101");
        break;
    }
    // Optional fields of a line typed in the book. Without an operation the
    // window takes the partner as a customer, so an entry names one that is both.
    if (d.via == ViaSorteada::Digitada && s.chance(25)) {
        // digitar types the CFOP when the operation is empty. Since this happens before the items
        // are drawn, a purchase under CFOP 01403 that loses its operation also gets no
        // substitution amounts.
        d.operacao.clear();
        if (d.parceiro == u"00010")
            d.parceiro = QStringLiteral("00050");
    }
    // Converted documents keep account 0, as no line of theirs is typed.
    if (d.via != ViaSorteada::Convertida && s.chance(50))
        d.contaContabil = s.um<int>({38, 12, 9, 21});
    // Stopping at day 28 gives a valid date in any month and keeps the entry inside the period
    // that converter asks for.
    d.entrada = QDate(MesFiscalSorteado::Ano, mes, int(s.entre(1, 28)));
    // Exits and converted documents keep both dates equal; emitir relies on it and writes only the
    // entry date. For other entries the issue date can go back up to 35 days: an entry of 1 March
    // 2024 may have been issued on 26 January.
    d.data = d.entrada;
    // An entry typed in the book may have been issued days before, even the month before.
    if (!d.saida() && d.via != ViaSorteada::Convertida && s.chance(25))
        d.data = d.entrada.addDays(-s.entre(1, 35));
    // Transport documents and services taken must have exactly one item, because emitir and
    // digitarIss read only the first. For the other types, digitar turns each item into a line of
    // its own under the same number.
    const int itens = d.tipo == TipoSorteado::Conhecimento || d.tipo == TipoSorteado::ServicoTomado
                          ? 1
                          : int(s.entre(1, 3));
    // Last on purpose: item reads the type, route, state and operation settled above.
    for (int k = 0; k < itens; ++k)
        d.itens.push_back(item(s, d));
    return d;
}

// Every column of `tabela` but those the copy sets.
QStringList colunasDe(db::Connection& c, const QString& tabela, const QStringList& fora)
{
    // Firebird pads system names with blanks, so they are trimmed before being compared with
    // `fora`. The update flag leaves out computed columns, which an insert cannot set. System
    // tables hold unquoted names in capitals, so `tabela` and `fora` must be given that way.
    db::Statement s(c, QStringLiteral("select trim(RDB$FIELD_NAME) from RDB$RELATION_FIELDS where RDB$RELATION_NAME = "
                                      ":t and RDB$UPDATE_FLAG = 1 order by RDB$FIELD_POSITION"));
    s.setParam(QStringLiteral("t"), tabela);
    s.execute();
    QStringList out;
    while (s.fetch())
        if (!fora.contains(s.value(0).asString()))
            out << s.value(0).asString();
    return out;
}

}  // namespace

// An exempt item gives zero whatever its rate. These three are worked out on each call and never
// stored, so they always follow the value and rates: 200 at 17% gives 34.
Currency ItemSorteado::icms() const { return isento ? Currency() : percentual(valor, aliquotaIcms); }
Currency ItemSorteado::ipi() const { return percentual(valor, aliquotaIpi); }
Currency ItemSorteado::iss() const { return percentual(valor, aliquotaIss); }

bool DocumentoSorteado::saida() const
{
    // Returns and services taken are entries; everything else is an exit, transport documents
    // included. documento uses this to decide which issue dates may go back, and emitir to mark
    // the invoice "S" or "E".
    return tipo == TipoSorteado::Venda || tipo == TipoSorteado::Servico || tipo == TipoSorteado::Conhecimento;
}

QString DocumentoSorteado::descricao() const
{
    // The seven texts go in a single arg call, which replaces them in one pass, so a percent sign
    // inside one of them is not taken for another marker.
    QString t = QStringLiteral("%1 empresa %2 %3/%4: %5 %6 %7, modelo %8, parceiro \"%9\", operação \"%10\", CFOP %11")
                    .arg(numero)
                    .arg(empresa)
                    .arg(mes, 2, 10, QChar(u'0'))
                    .arg(MesFiscalSorteado::Ano)
                    .arg(texto(tipo), texto(via), texto(situacao), modelo, parceiro, operacao, cfop);
    t += QStringLiteral(", data %1, entrada %2").arg(data.toString(QStringLiteral("dd/MM")),
                                                     entrada.toString(QStringLiteral("dd/MM")));
    if (contaContabil)
        t += QStringLiteral(", conta %1").arg(contaContabil);
    // Rates and amounts that are zero are left out, so an item's text shows only what was drawn
    // for it.
    for (const ItemSorteado& i : itens) {
        t += QStringLiteral("; [%1 %2").arg(i.produto.isEmpty() ? QStringLiteral("sem produto") : i.produto,
                                             quatro(i.valor));
        if (i.aliquotaIcms.sign())
            t += QStringLiteral(" ICMS %1%").arg(quatro(i.aliquotaIcms));
        if (i.isento)
            t += QStringLiteral(" isento");
        if (i.aliquotaIpi.sign())
            t += QStringLiteral(" IPI %1%").arg(quatro(i.aliquotaIpi));
        if (i.aliquotaIss.sign())
            t += QStringLiteral(" ISS %1%").arg(quatro(i.aliquotaIss));
        if (i.ir.sign())
            t += QStringLiteral(" IR %1").arg(quatro(i.ir));
        if (i.csll.sign())
            t += QStringLiteral(" CSLL %1").arg(quatro(i.csll));
        if (i.icmsSt.sign())
            t += QStringLiteral(" ST %1 sobre %2").arg(quatro(i.icmsSt), quatro(i.baseSt));
        t += u']';
    }
    return t;
}

QString MesFiscalSorteado::descricao() const
{
    // The map lists the modes by company and then month, while the documents follow in the order
    // drawn, by month and then company.
    QStringList l{QStringLiteral("Mês fiscal da semente %1:").arg(semente)};
    for (const auto& [chave, modo] : modos)
        l << QStringLiteral("  empresa %1, %2/%3: modo \"%4\"")
                 .arg(chave.first)
                 .arg(chave.second, 2, 10, QChar(u'0'))
                 .arg(Ano)
                 .arg(modo);
    for (const DocumentoSorteado& d : documentos)
        l << QStringLiteral("  ") + d.descricao();
    return l.join(u'\n');
}

// The same seed gives the same result only while the loops, the draws and their order stay as they
// are.
MesFiscalSorteado SortearMesFiscal(std::uint64_t semente)
{
    Sorteio s(semente);
    MesFiscalSorteado m;
    m.semente = semente;
    for (int mes : MesFiscalSorteado::Meses)
        for (int empresa : MesFiscalSorteado::Empresas) {
            // Every company and month pair gets a mode, even the empty one, because gravar looks
            // it up with at(), which throws on a missing pair.
            m.modos[{empresa, mes}] = s.um<QString>({QStringLiteral("O"), QString(), QStringLiteral("S")});
            // At most 10 documents for each of the four pairs, well within the three digits kept
            // for the order in the number.
            const int n = int(s.entre(5, 10));
            for (int k = 1; k <= n; ++k)
                m.documentos.push_back(documento(s, empresa, mes, k));
        }
    return m;
}

// Prepares everything the drawn documents refer to and commits it. It can run again on the same
// database where it guards its own inserts: company 2 is copied only if absent, and the currency
// rows are updated or inserted.
void GravadorMesFiscal::registros()
{
    db::Connection& c = m_dm.Database1;
    // Partners with valid CNPJ and IE; 00050 is customer and supplier, 00001 too
    // (the sample's supplier of services).
    m_fx.cliente({.codigo = "00001", .uf = "SC", .cnpj = "11.222.333/0001-81", .ie = "251.111.229"});
    m_fx.cliente({.codigo = "00002", .uf = "PR", .cnpj = "22.333.444/0001-81"});
    m_fx.cliente({.codigo = "00050", .uf = "SC", .nome = "Comercial Ambos Ltda", .cnpj = "44.555.666/0001-81",
                  .ie = "252.333.446"});
    m_fx.fornecedor({.codigo = "00001", .uf = "SC", .nome = "Cooperativa Agroindustrial Planalto Catarinense",
                     .cnpj = "11.222.333/0001-81", .ie = "251.111.229"});
    m_fx.fornecedor({.codigo = "00010", .uf = "SP", .cnpj = "55.666.777/0001-81", .ie = "101.234.567.006"});
    m_fx.fornecedor({.codigo = "00050", .uf = "SC", .nome = "Ambos Comercio de Alimentos", .cnpj = "44.555.666/0001-81",
                     .ie = "252.333.446"});
    c.execute(QStringLiteral("update AUGC0501 set FTIPO = 'F' where FCOD in ('00010', '00050')"));
    // Their accounts, which "Livro Fiscal" posts to.
    c.execute(QStringLiteral("update AUGC0301 set CONTA_CONTABIL = '9' where CODIGO_CLIENTE in ('00001', '00002', '00050')"));
    c.execute(QStringLiteral("update AUGC0501 set FCTACTB = '21' where FCOD in ('00001', '00010', '00050')"));

    // Operations, as the commercial module registers them.
    const Colunas regime = {{"OFENQUADRAICMS", "A"}, {"COD_TRIB", "00"}, {"OFENQUADRAIPI", "A"}};
    // The CFOPs come before the operations that name them. 05101 belongs to no operation below; it
    // is the one given to services taken.
    m_fx.cfop(QStringLiteral("01403"), QStringLiteral("e"));
    m_fx.cfop(QStringLiteral("05933"), QStringLiteral("s"));
    m_fx.cfop(QStringLiteral("05353"), QStringLiteral("s"));
    m_fx.cfop(QStringLiteral("05101"), QStringLiteral("s"));
    // The codes come from operacoes, the same constants the draw uses, so a drawn document cannot
    // name an operation under another code.
    m_fx.operacao({.codigo = operacoes::Venda, .cfop = "05102", .calcPis = "S", .calcCofins = "S", .contaContabil = 38,
                   .colunas = regime});
    m_fx.operacao({.codigo = operacoes::VendaFora, .cfop = "06102", .calcPis = "S", .calcCofins = "S",
                   .colunas = regime});
    m_fx.operacao({.codigo = operacoes::Compra, .cfop = "01102", .tipo = "5", .calcPis = "S", .calcCofins = "S",
                   .contaContabil = 12, .colunas = regime});
    m_fx.operacao({.codigo = operacoes::CompraFora, .cfop = "02102", .tipo = "5", .colunas = regime});
    m_fx.operacao({.codigo = operacoes::CompraST, .cfop = "01403", .tipo = "5", .colunas = regime});
    m_fx.operacao({.codigo = operacoes::Devolucao, .cfop = "01202", .tipo = "D", .colunas = regime});
    // These rates are the operation's own; the drawn items may differ, with ISS of 2, 3 or 5 and
    // with IR and CSLL only on some, so an invoice can disagree with its operation.
    m_fx.operacao({.codigo = operacoes::Servico,
                   .cfop = "05933",
                   .servico = "S",
                   .colunas = {{"OFCALCISSQN", "S"}, {"OFISSQN", Currency(5)}, {"OFIRRF", Currency::fromRaw(15000)},
                               {"OFCSLL", Currency(1)}}});
    m_fx.operacao({.codigo = operacoes::Conhecimento, .cfop = "05353", .colunas = regime});

    // Company 2 on branch "02", its chart and registration the first company's.
    const QDate processamento = MesFiscalSorteado::Inicio(MesFiscalSorteado::Meses.front());
    // Without this check a second run would try to insert company 2 again.
    if (c.scalar(QStringLiteral("select count(*) from AUGC01PA where PACODIGO = 2")).asInt() == 0) {
        // The columns left out are those the insert sets itself; listing them again would name a
        // column twice. Reading the rest from the database keeps the copy complete when the table
        // gains columns.
        const QStringList pa = colunasDe(c, QStringLiteral("AUGC01PA"), {"PACODIGO", "PAEMPRAZAO", "PAEMPLOCAL"});
        // The marker appears twice and arg fills both, so the insert list and the select list
        // always match in order.
        c.execute(QStringLiteral("insert into AUGC01PA (PACODIGO, PAEMPRAZAO, PAEMPLOCAL, %1) select 2, "
                                 "'Serra Azul Norte Ltda', '02', %1 from AUGC01PA where PACODIGO = 1")
                      .arg(pa.join(QStringLiteral(", "))));
        const QStringList ea = colunasDe(c, QStringLiteral("EA"), {"CODIGO", "NOME", "CICCGC"});
        c.execute(QStringLiteral("insert into EA (CODIGO, NOME, CICCGC, %1) select '02', 'Serra Azul Norte Ltda', "
                                 "'11.444.777/0001-61', %1 from EA where CODIGO = '01'")
                      .arg(ea.join(QStringLiteral(", "))));
        // Only the company changes, so an account code typed for company 1 exists for company 2 as
        // well.
        const QStringList pc = colunasDe(c, QStringLiteral("ACBC15PC"), {"PACODIGO"});
        c.execute(QStringLiteral("insert into ACBC15PC (PACODIGO, %1) select 2, %1 from ACBC15PC where PACODIGO = 1")
                      .arg(pc.join(QStringLiteral(", "))));
    }
    // Runs after the copy, so a company 2 created just above holds the state registration and
    // telephone company 1 had before this change.
    c.execute(QStringLiteral("update EA set INSC_EST = '254.137.687', CICCGC = '34.567.891/0001-84', FONE = "
                             "'4832224150' where CODIGO = '01'"));
    // The UPF of each month, which the EPP guide's calculation asks for.
    for (int mes : MesFiscalSorteado::Meses) {
        // One currency per month, "U3" and "U4", each with a value of 100 on the month's first
        // day.
        const QString moeda = QStringLiteral("U%1").arg(mes);
        c.execute(QStringLiteral("update or insert into AGPC7601 (MOEDA, DESCRICAO, ANO_MES) values (:m, 'Upf', :a) "
                                 "matching (MOEDA)"),
                  {{"m", moeda}, {"a", MesFiscalSorteado::Inicio(mes).toString(QStringLiteral("yyyyMM"))}});
        c.execute(QStringLiteral("update or insert into AUGC05CM (MOEDA, CMDATA, CMVALOR) values (:m, :d, 100) "
                                 "matching (MOEDA, CMDATA)"),
                  {{"m", moeda}, {"d", MesFiscalSorteado::Inicio(mes)}});
    }
    for (int empresa : MesFiscalSorteado::Empresas) {
        // GravarConfigEmpresa takes no company, so the one being configured has to be made active
        // first.
        m_dm.AtivarEmpresa(empresa);
        m_dm.GravarConfigEmpresa(QStringLiteral("CONVERTER_CTE"), QStringLiteral("S"));
        m_dm.GravarConfigEmpresa(QStringLiteral("DATA_PROCESSAMENTO"), processamento.toString(Qt::ISODate));
    }
    m_dm.AtivarEmpresa(1);
    // Commits and keeps the transaction open, so the data modules can go on working in it.
    m_dm.IBTransaction1().commitRetaining();
}

// Writes the months in calendar order. Within each company and month, every document is typed or
// issued before the single conversion, so the conversion meets the typed lines already in the
// book.
void GravadorMesFiscal::gravar(const MesFiscalSorteado& mes)
{
    for (int m : MesFiscalSorteado::Meses)
        for (int empresa : MesFiscalSorteado::Empresas) {
            m_dm.AtivarEmpresa(empresa);
            // Only the value in memory follows the month here; the setting saved by registros
            // stays at the first month.
            m_dm.dDataProcessamento = MesFiscalSorteado::Inicio(m);
            // These note which kinds were issued, so converter opens only the tabs that have
            // something to convert.
            bool notas = false, conhecimentos = false;
            for (const DocumentoSorteado& d : mes.documentos) {
                if (d.empresa != empresa || d.mes != m)
                    continue;
                switch (d.via) {
                case ViaSorteada::Digitada:
                    digitar(d);
                    break;
                case ViaSorteada::Iss:
                    digitarIss(d);
                    break;
                case ViaSorteada::Convertida:
                    emitir(d);
                    (d.tipo == TipoSorteado::Conhecimento ? conhecimentos : notas) = true;
                    break;
                }
            }
            // digitar and digitarIss leave their windows open from one document to the next. They
            // are closed here, before the conversion and before another company becomes active.
            for (auto* janela : {static_cast<ui::Form*>(fiscal_books::fmLFMovimento.get()),
                                 static_cast<ui::Form*>(fiscal_books::fmLfMovIss1.get())})
                if (janela)
                    janela->Close();
            // Deletions put off by closing would wait for the event loop; this carries them out
            // now, before the conversion starts.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            m_dm.IBTransaction1().commitRetaining();
            // Must come before converter, so each company and month is converted under its own
            // drawn mode.
            m_dm.GravarConfigEmpresa(QStringLiteral("LFOPERACAOITEM"), mes.modos.at({empresa, m}));
            if (notas || conhecimentos)
                converter(empresa, m, notas, conhecimentos);
        }
    m_dm.AtivarEmpresa(1);
    m_dm.dDataProcessamento = MesFiscalSorteado::Inicio(MesFiscalSorteado::Meses.front());
}

void GravadorMesFiscal::digitar(const DocumentoSorteado& d)
{
    using fiscal_books::fmLFMovimento;
    // The window is opened for the first document and reused until gravar closes it.
    if (!fmLFMovimento)
        ::ShowJanelaCtb("fmLFMovimento");
    fiscal_books::TfmLFMovimento& w = Aberta(fmLFMovimento);
    // Typed into as the active window, which opens its line and lists.
    QApplication::setActiveWindow(&w);
    QTest::qWaitForWindowActive(&w);
    db::Query& q = m_dm.quLFMov;
    // Collecting is switched on here and off at the end; the loop leaves by break, not return, so
    // the switch-off is always reached from there.
    m_driver.collectMessages(&mensagens);
    for (const ItemSorteado& i : d.itens) {
        w.bbNovo->click();
        if (q.state() != DataSetState::Insert) {
            recusas << QStringLiteral("%1: linha nova não aberta").arg(d.numero);
            break;
        }
        auto campo = [&q](const char* nome) -> db::Field& { return q.fieldByName(QLatin1String(nome)); };
        // Marks where this line's messages begin, so a refusal quotes only those and not the ones
        // of earlier documents.
        const int antes = int(mensagens.size());
        try {
            campo("FILIAL").setValue(d.filial);
            // An empty operation means the CFOP is typed in its place; the two are never both set
            // here.
            if (d.operacao.isEmpty())
                campo("CODIGO_FISCAL").setValue(d.cfop);
            else
                campo("OPERACAO").setValue(d.operacao);
            campo("EMITENTE").setValue(d.parceiro);
            campo("ESPECIE").setValue(d.tipo == TipoSorteado::Conhecimento ? QStringLiteral("CTR") : QStringLiteral("NF"));
            campo("SERIE").setValue(d.serie);
            campo("NUMERO_DOCUMENTO").setValue(d.numero);
            campo("FMMODELO").setText(d.modelo);
            campo("DATA_DOC_FIS").setValue(d.data);
            campo("DATA_MOV_ENT").setValue(d.entrada);
            campo("ESTADO").setValue(d.uf);
            // The book value includes IPI: goods of 100 with 10% IPI are typed as 110, while the
            // tax bases below stay at 100.
            campo("VALOR_CONTABIL").setValue(i.valor + i.ipi());
            // Services typed in the book get no ICMS columns. For the rest, an exempt item fills
            // only the exempt value, and a taxed one its base and rate.
            if (d.tipo != TipoSorteado::Servico) {
                if (i.isento) {
                    campo("VL_ISENTO").setValue(i.valor);
                } else {
                    campo("BASE_CALCULO").setValue(i.valor);
                    campo("ALIQ_ICMS").setValue(i.aliquotaIcms);
                }
            }
            if (i.aliquotaIpi.sign()) {
                campo("BASE_CALCULO_IPI").setValue(i.valor);
                campo("ALIQ_IPI").setValue(i.aliquotaIpi);
            }
            if (i.icmsSt.sign()) {
                campo("RBASE_SUBSTITUICAO").setValue(i.baseSt);
                campo("RICMS_SUBSTITUICAO").setValue(i.icmsSt);
            }
            // Raw 16500 and 76000 are 1.65% and 7.6%. Every typed line gets both, whatever its
            // type: 200 gives 3.30 and 15.20.
            for (const auto& [base, aliquota, valor, taxa] :
                 {std::tuple{"FMPISBC", "FMPISALIQ", "FMPISVLR", Currency::fromRaw(16500)},
                  std::tuple{"FMCOFINSBC", "FMCOFINSALIQ", "FMCOFINSVLR", Currency::fromRaw(76000)}}) {
                campo(base).setValue(i.valor);
                campo(aliquota).setValue(taxa);
                campo(valor).setValue(percentual(i.valor, taxa));
            }
            if (d.contaContabil)
                campo("CODIGO_CONTABIL").setValue(d.contaContabil);
            if (d.situacao == SituacaoSorteada::Cancelada)
                campo("TIPO_MOVIMENTO_ESC").setText(QStringLiteral("C - Cancelado"));
        } catch (const std::exception& e) {
            recusas << QStringLiteral("%1: campo recusado: %2 %3")
                           .arg(d.numero, QString::fromUtf8(e.what()), mensagens.mid(antes).join(u' '));
        }
        // Saving is tried even after a refused field, so one document may leave two entries in
        // recusas, one for the field and one for the line.
        w.bbSalvar->click();
        // Back in Browse means the line was accepted. Otherwise the pending line is dropped, so
        // the next one does not start on top of it.
        if (q.state() != DataSetState::Browse) {
            recusas << QStringLiteral("%1: linha não gravada: %2").arg(d.numero, mensagens.mid(antes).join(u' '));
            q.cancel();
        }
    }
    m_driver.collectMessages(nullptr);
}

void GravadorMesFiscal::digitarIss(const DocumentoSorteado& d)
{
    using fiscal_books::fmLfMovIss1;
    // The name passed to open the window differs from that of its pointer; both refer to the same
    // window.
    if (!fmLfMovIss1)
        ::ShowJanelaCtb("fmLFCadastroISS");
    fiscal_books::TfmLfMovIss1& w = Aberta(fmLfMovIss1);
    QApplication::setActiveWindow(&w);
    QTest::qWaitForWindowActive(&w);
    db::Query& q = w.quALFM2001;
    m_driver.collectMessages(&mensagens);
    const int antes = int(mensagens.size());
    w.bbNovo->click();
    const ItemSorteado& i = d.itens.front();
    try {
        auto campo = [&q](const char* nome) -> db::Field& { return q.fieldByName(QLatin1String(nome)); };
        // An empty partner is not typed at all, which leaves whatever the new line starts with.
        if (!d.parceiro.isEmpty())
            campo("EMITENTE").setText(d.parceiro);
        campo("NUMERO_DOCUMENTO").setText(d.numero);
        campo("DATA_MOV_ENT").setValue(d.entrada);
        campo("VALOR_CONTABIL").setValue(i.valor);
        // Setting a field from code moves no focus, so the exit handler that a user would trigger
        // by leaving the control is called by hand, here and after the rate.
        w.dbedValorServico->OnExit();
        // In this window's query the ISS rate goes into the ICMS rate column.
        campo("ALIQ_ICMS").setValue(i.aliquotaIss);
        w.dbedAliquota->OnExit();
        campo("FMHISTORICOISS").setValue(QStringLiteral("Serviço tomado ") + d.numero);
        if (d.contaContabil)
            campo("CODIGO_CONTABIL").setValue(d.contaContabil);
    } catch (const std::exception& e) {
        recusas << QStringLiteral("%1: campo recusado no ISSQN: %2 %3")
                       .arg(d.numero, QString::fromUtf8(e.what()), mensagens.mid(antes).join(u' '));
    }
    w.bbSalvar->click();
    if (q.state() != DataSetState::Browse) {
        recusas << QStringLiteral("%1: linha de ISSQN não gravada: %2").arg(d.numero, mensagens.mid(antes).join(u' '));
        q.cancel();
    }
    m_driver.collectMessages(nullptr);
}

// Puts the document straight into the tables through the fixture, with no window involved; it
// reaches the book only when converter runs.
void GravadorMesFiscal::emitir(const DocumentoSorteado& d)
{
    const bool cancelada = d.situacao == SituacaoSorteada::Cancelada;
    if (d.tipo == TipoSorteado::Conhecimento) {
        const ItemSorteado& i = d.itens.front();
        m_fx.conhecimento({.numero = d.numero,
                           .serie = d.serie,
                           .modelo = d.modelo,
                           .filial = d.filial,
                           .operacao = d.operacao,
                           .expedidor = d.parceiro,
                           .remetente = d.parceiro,
                           .recebimento = QDateTime(d.data, QTime(10, 0)),
                           .valor = i.valor,
                           .anulado = cancelada ? "S" : "N"});
        return;
    }
    Nota n;
    n.documento = d.numero;
    n.cliente = d.parceiro;
    n.serie = d.serie;
    n.operacao = d.operacao;
    n.local = d.filial;
    // The entry date serves for both, since a converted document's two dates are equal.
    n.data = n.dataSaida = d.entrada;
    n.entradaSaida = d.saida() ? QStringLiteral("S") : QStringLiteral("E");
    if (cancelada)
        n.operacaoP = QStringLiteral("CA");
    // Drops any items a new Nota starts with, so that only the drawn ones are written.
    n.itens.clear();
    Currency produtos, base, icms, ipi, baseIpi, iss;
    for (const ItemSorteado& i : d.itens) {
        // An exempt item has no ICMS base, so the header's base is the sum of the taxed items
        // only.
        const Currency baseItem = i.isento ? Currency() : i.valor;
        ItemNota it{.produto = i.produto,
                    .total = i.valor,
                    .colunas = {{"ICMS_ITEM", i.aliquotaIcms},
                                {"MEITBASEICMS", baseItem},
                                {"MEITVALORICMS", i.icms()},
                                {"MEITBASEIPI", i.aliquotaIpi.sign() ? i.valor : Currency()},
                                {"IPI_ITEM", i.aliquotaIpi},
                                {"TOTAL_IPI_ITEM", i.ipi()},
                                {"MEITIR", i.ir},
                                {"MEITCSLL", i.csll}}};
        // The ISS columns are added only for services; the other items do not name them at all.
        if (i.aliquotaIss.sign()) {
            it.colunas.emplace_back("ISSQN_ITEM", i.aliquotaIss);
            it.colunas.emplace_back("MEITBASEISSQN", i.valor);
            it.colunas.emplace_back("MEITVALORISSQN", i.iss());
        }
        n.itens.push_back(it);
        produtos += i.valor;
        base += baseItem;
        icms += i.icms();
        ipi += i.ipi();
        if (i.aliquotaIpi.sign())
            baseIpi += i.valor;
        iss += i.iss();
    }
    // Goods of 100 with 10% IPI and goods of 200 without it give 310. IR and CSLL stay on the
    // items and are not taken off the total.
    n.total = produtos + ipi;
    n.colunas = {{"MEMODELO", d.modelo}, {"TOTAL_PRODUTOS", produtos}, {"BCI", base},  {"TOTAL_ICMS", icms},
                 {"TOTAL_IPI", ipi},     {"RBCIIPI", baseIpi},         {"METOTALISSQN", iss}};
    // Added after the list above is assigned, because that assignment replaces the whole list.
    if (d.situacao == SituacaoSorteada::Denegada)
        n.colunas.emplace_back("MEDENEGADO", "S");
    m_fx.nota(n);
}

// Converts one company's month, invoices first and transport documents second, in a window opened
// and closed within the call. The company must already be active and its mode saved.
void GravadorMesFiscal::converter(int empresa, int mes, bool notas, bool conhecimentos)
{
    using fiscal_conversion::fmLFConversao;
    ::ShowJanelaCtb("fmLFConversao");
    fiscal_conversion::TfmLFConversao& w = Aberta(fmLFConversao);
    w.mdDataInicial->setDate(MesFiscalSorteado::Inicio(mes));
    w.mdDataFinal->setDate(MesFiscalSorteado::Fim(mes));
    w.ckNaoValidaSPED->setChecked(true);
    m_driver.collectMessages(&mensagens);
    if (notas) {
        w.pcConversao->setActivePage(w.tsMovimento);
        w.bbPesquisar->click();
        // What the window counts as lines of the period already in the book: the
        // company's, of its branch, entered in the period.
        const qint64 noPeriodo =
            m_dm.Database1
                .scalar(QStringLiteral("select count(*) from ALFM2001 where IAUX2 = :e and FILIAL = :f and "
                                       "DATA_MOV_ENT >= :de and DATA_MOV_ENT < :ate"),
                        {{"e", empresa},
                         {"f", MesFiscalSorteado::Filial(empresa)},
                         {"de", MesFiscalSorteado::Inicio(mes)},
                         {"ate", MesFiscalSorteado::Fim(mes).addDays(1)}})
                .asInt();
        // The question is expected only when lines exist. Lines typed earlier for the same month
        // count too, so it can come up on the month's first conversion.
        if (noPeriodo > 0)
            m_driver.expectQuestion(QStringLiteral("Já existem registros convertidos nesse período!"),
                                    QStringLiteral("Sim"));
        w.bbConverter->click();
        m_driver.verify();
    }
    // The same dates serve for both tabs. No question is prepared for this one.
    if (conhecimentos) {
        w.pcConversao->setActivePage(w.tsConhecimento);
        w.bbPesquisar->click();
        w.bbConverter->click();
    }
    m_driver.collectMessages(nullptr);
    w.Close();
    // Carries out the window's pending deletion now, so the next company's conversion does not
    // meet the old one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace ctb::test
