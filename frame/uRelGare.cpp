#include "uRelGare.h"

#include "uRelCabecalho.h"
#include "udmRelCTB.h"

#include "DataSet.h"
#include "Udatamod.h"
#include "uDiaUtil.h"

#include <algorithm>

namespace ctb::frame {

using namespace ctb::report;
using db::Value;

QString VencimentoGare(int dia, const QDate& hoje)
{
    if (dia <= 0 || !hoje.isValid())
        return {};
    const QDate mes = QDate(hoje.year(), hoje.month(), 1).addMonths(1);
    QDate d(mes.year(), mes.month(), std::min(dia, mes.daysInMonth()));
    while (!(ug::VerificaDiaUtil(d) && ug::DiaUtil(d)))
        d = d.addDays(-1);
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

namespace {

// One copy's height, mm; the two copies and the cut between them fill the page.
constexpr double Via = 136;
constexpr double Rotulo = 3;  // a box's caption line

struct Caixa {
    const char* numero;
    const char* titulo;
    Box box;  // within the copy
};

// The boxes of the form: the heading and the payer on the left, the amounts on the right.
constexpr double Direita = 120, LarguraDireita = 70, AlturaDireita = 9;
constexpr Box direita(int linha) { return {Direita, linha * AlturaDireita, LarguraDireita, AlturaDireita}; }

const Caixa Caixas[] = {
    {"01", "MicroFilme", {0, 30, 120, 14}},
    {"02", "Vencimento", direita(0)},
    {"03", "Código da Receita", direita(1)},
    {"04", "Inscrição Estadual", direita(2)},
    {"05", "CNPJ ou CPF", direita(3)},
    {"06", "Inscrição na Dívida Ativa", direita(4)},
    {"07", "Referência (mês/ano)", direita(5)},
    {"08", "Nº AIIM/DI/DJ/Parcelamento", direita(6)},
    {"09", "Valor da Receita", direita(7)},
    {"10", "Juros de Mora", direita(8)},
    {"11", "Multa de Mora ou por Infração", direita(9)},
    {"12", "Acréscimo Financeiro", direita(10)},
    {"13", "Honorários Advocatícios", direita(11)},
    {"14", "Valor Total", direita(12)},
    {"15", "Nome ou Razão Social", {0, 44, 120, 10}},
    {"16", "Endereço", {0, 54, 120, 18}},
    {"17", "Nº Etiqueta", {0, 72, 60, 10}},
    {"18", "Nº Parcela", {60, 72, 60, 10}},
    {"19", "Observações", {0, 82, 120, 35}},
    {"20", "Autenticação Mecânica", {0, 117, 190, 15}},
};

Box dentro(const Box& caixa, double margem = 1)
{
    return {caixa.x + margem, caixa.y + Rotulo + 0.5, caixa.w - 2 * margem, caixa.h - Rotulo - 1};
}

Box em(Box b, double y0)
{
    b.y += y0;
    return b;
}

// One copy from `y0`; its objects end in the copy's number.
void via(Band& b, db::Query& gare, db::DataSet& empresa, double y0, int numero)
{
    const QString n = QString::number(numero);
    auto nome = [&n](const QString& base) { return base + n; };
    const char* const cabecalho[] = {"Governo do Estado de São Paulo", "Secretaria de Estado dos Negócios da Fazenda",
                                     "Guia de Arrecadação Estadual"};
    for (int i = 0; i < 3; ++i)
        b.text(nome(QStringLiteral("lbCabecalho") + QString::number(i)), {2, y0 + 2 + i * 5, 116, 5}, QString::fromUtf8(cabecalho[i]))
            .bold()
            .size(i == 2 ? 10 : 8);
    b.text(nome(QStringLiteral("lbImposto")), {2, y0 + 18, 40, 8}, QStringLiteral("ICMS")).bold().size(12);
    b.text(nome(QStringLiteral("lbGare")), {80, y0 + 18, 38, 8}, QStringLiteral("GARE")).bold().size(14).right();
    b.frame(nome(QStringLiteral("frCabecalho")), {0, y0, 120, 30}, 0.3);

    for (const Caixa& c : Caixas) {
        b.frame(nome(QStringLiteral("frCaixa") + QString::fromLatin1(c.numero)), em(c.box, y0), 0.3);
        b.text(nome(QStringLiteral("lbCaixa") + QString::fromLatin1(c.numero)), {c.box.x + 1, y0 + c.box.y + 0.3, c.box.w - 2, Rotulo},
               QString::fromLatin1(c.numero) + QStringLiteral(" - ") + QString::fromUtf8(c.titulo))
            .size(6);
    }
    auto caixa = [y0](const char* numero) {
        for (const Caixa& c : Caixas)
            if (qstrcmp(c.numero, numero) == 0)
                return em(dentro(c.box), y0);
        return Box{};
    };
    // The form prints the first row only.
    auto valor = [&gare](const char* f) {
        return [&gare, f](Context&) {
            return gare.isEmpty() ? Value() : gare.fieldByName(QString::fromLatin1(f)).value();
        };
    };

    // 02: the computed due date; for a tax without due day, the payable's own in three boxes.
    auto semDia = [&gare] {
        return gare.isEmpty() || gare.fieldByName(QStringLiteral("DTVCTO")).asString().isEmpty();
    };
    const Box v = caixa("02");
    b.expression(nome(QStringLiteral("dbVencimento")), v, valor("DTVCTO")).right().bold().onPrint([semDia](ObjectPrint& o) {
        o.setVisible(!semDia());
    });
    const char* const partes[] = {"Dia", "Mes", "Ano"};
    const char* const formatos[] = {"dd", "mm", "yyyy"};
    const double l = v.w / 3;
    for (int i = 0; i < 3; ++i) {
        const Box p{v.x + i * l + 0.5, v.y, l - 1, v.h};
        const QString formato = QString::fromLatin1(formatos[i]);
        b.frame(nome(QStringLiteral("frVencimento") + QString::fromLatin1(partes[i])), p, 0.1).onPrint([semDia](ObjectPrint& o) {
            o.setVisible(semDia());
        });
        b.expression(nome(QStringLiteral("dbVencimento") + QString::fromLatin1(partes[i])), p, valor("DATA_VCTO"), formato)
            .center()
            .bold()
            .onPrint([semDia](ObjectPrint& o) { o.setVisible(semDia()); });
    }
    b.expression(nome(QStringLiteral("dbReceita")), caixa("03"), valor("IMCODIGORECEITA")).right();
    b.field(nome(QStringLiteral("dbInscEstadual")), caixa("04"), QStringLiteral("INSC_EST")).dataSet(empresa).right();
    b.field(nome(QStringLiteral("dbCnpj")), caixa("05"), QStringLiteral("CICCGC")).dataSet(empresa).right();
    // Both copies: the assessment's month.
    b.expression(nome(QStringLiteral("dbReferencia")), caixa("07"), valor("APDATA_INICIO"), QStringLiteral("mm/yyyy")).right();
    b.expression(nome(QStringLiteral("dbValorReceita")), caixa("09"), valor("VALOR_DCTO"), FormatoValor).right();
    b.expression(nome(QStringLiteral("dbValorTotal")), caixa("14"), valor("VALOR_DCTO"), FormatoValor).right().bold();
    b.expression(nome(QStringLiteral("dbNome")), caixa("15"), [&empresa](Context&) {
        return Value(empresa.fieldByName(QStringLiteral("NOME")).asString().trimmed());
    });
    b.expression(nome(QStringLiteral("dbEndereco")), caixa("16"),
                 [&empresa](Context&) {
                     auto f = [&empresa](const char* c) {
                         return empresa.fieldByName(QString::fromLatin1(c)).asString().trimmed();
                     };
                     QString endereco = f("ENDERECO");
                     if (!f("NUMERO").isEmpty())
                         endereco += QStringLiteral(", ") + f("NUMERO");
                     return Value(endereco + QStringLiteral(" - ") + f("CIDADE") + u'/' + f("ESTADO")
                                  + QStringLiteral("  Fone: ") + f("FONE") + QStringLiteral("  CAE: ") + f("CAE"));
                 })
        .wrap();
    b.expression(nome(QStringLiteral("dbDescricao")), caixa("19"), valor("APITDESCRICAO")).wrap();
}

}  // namespace

std::unique_ptr<Report> RelGare(TdmRelCTB& dm)
{
    auto r = std::make_unique<Report>(QStringLiteral("frGare"));
    r->setTitle(QStringLiteral("GARE"));
    r->setPage(PageSetup::a4().margins(10, 10, 10, 10));
    r->setFont(Font{QStringLiteral("Arial"), 8});
    ug::dmGlobal->AbreEmpresa();
    db::Query& gare = dm.quGare;
    gare.open();
    gare.first();
    Section& s = r->addSection(QStringLiteral("bdGare"), nullptr, 2 * Via + 4);
    Band& b = s.detail();
    via(b, gare, ug::dmGlobal->quEmpresa, 0, 1);
    // The cut between the copies.
    b.line(QStringLiteral("lnCorte"), 0, Via + 2, r->bandWidth(), Via + 2, 0.1);
    via(b, gare, ug::dmGlobal->quEmpresa, Via + 4, 2);
    return r;
}

}  // namespace ctb::frame
