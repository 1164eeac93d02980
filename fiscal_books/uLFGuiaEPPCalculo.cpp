// The calculations of the full and the simplified EPP guide from the fiscal
// book, their ranges, and the movement their print forms list.
#include "uLFGuiaEPP.h"
#include "uLFGuiaEPPSimples.h"

#include "Field.h"
#include "PtBr.h"
#include "Statement.h"
#include "Udatamod.h"
#include "uCotacaoMoeda.h"
#include "uLFContaNosTotais.h"
#include "uMensagens.h"
#include "uRegistro.h"
#include "uValores.h"

namespace ctb::fiscal_books {

namespace {

db::Connection& banco() { return ug::dmGlobal->Database1; }

// The book's own lines: of kind "IMP" or of none.
const char* const LinhasDoLivro = "(mov.AUX1 = 'IMP' or mov.AUX1 is null or mov.AUX1 = '')";

const char* const EmpregadosAnteriores[] = {"EGNUMEROEMPREGADOS1", "EGNUMEROEMPREGADOS2", "EGNUMEROEMPREGADOS3",
                                            "EGNUMEROEMPREGADOS4", "EGMEDIAEMPREGADOS"};

db::Field& campo(db::DataSet& d, const char* nome) { return d.fieldByName(QLatin1String(nome)); }
Currency valor(db::DataSet& d, const char* nome) { return campo(d, nome).asCurrency(); }
void grava(db::DataSet& d, const char* nome, Currency v) { campo(d, nome).setAsCurrency(ug::Trunc2Casas(v)); }

db::Params doMes(int empresa, const QDate& periodo)
{
    return {{QStringLiteral("empresa"), empresa},
            {QStringLiteral("mes"), periodo.month()},
            {QStringLiteral("ano"), periodo.year()}};
}

const char* const DoMes =
    "mov.IAUX2 = :empresa and extract(month from mov.DATA_DOC_FIS) = :mes and extract(year from mov.DATA_DOC_FIS) = :ano";

// A line's book document, when it has one: what counts goes by both.
const char* const ComDocumento = " left join ALFM20NF nf on nf.FMNFCODIGO = mov.FMNFCODIGO ";

bool confirmaCalculo()
{
    return ug::MostraPergunta(QStringLiteral("Tem certeza de que deseja efetuar o cálculo?"),
                              {QStringLiteral("Sim"), QStringLiteral("Não")}, u"Não")
           == u"Sim";
}

// These columns of the active company's guide of the month before `periodo`;
// empty when it has none.
std::vector<db::Value> guiaAnterior(const QDate& periodo, const char* colunas)
{
    const QDate anterior = periodo.addMonths(-1);
    db::Statement s(banco(), QStringLiteral("select first 1 %1 from ALFC26EG where PACODIGO = :empresa and "
                                            "extract(month from EGPERIODO) = :mes and extract(year from EGPERIODO) = :ano")
                                 .arg(QLatin1String(colunas)));
    s.setParams({{QStringLiteral("empresa"), ug::dmGlobal->iEmpresaAtiva},
                 {QStringLiteral("mes"), anterior.month()},
                 {QStringLiteral("ano"), anterior.year()}});
    s.execute();
    std::vector<db::Value> linha = s.fetch() ? s.row() : std::vector<db::Value>();
    s.close();
    return linha;
}

Currency valorDe(const db::Value& v) { return v.isNull() ? Currency() : v.asCurrency(); }

}  // namespace

void VerificarFaixaDescontoEPP(Currency valor, int empregados, int& faixa, Currency& desconto)
{
    auto primeira = [&](const QString& sql, const db::Params& params) {
        db::Statement s(banco(), sql);
        s.setParams(params);
        s.execute();
        const bool achou = s.fetch();
        if (achou) {
            faixa = int(s.value(0).asInt());
            desconto = s.value(1).isNull() ? Currency() : s.value(1).asCurrency();
        }
        s.close();
        return achou;
    };
    // Of ranges that tie, the lowest code, so the choice never depends on the server.
    if (empregados > 0
        && primeira(QStringLiteral("select first 1 EFCODIGO, EFDESCONTO from ALFC29EF where EFFUNCIONARIO <= :n "
                                   "order by EFFUNCIONARIO desc, EFCODIGO"),
                    {{QStringLiteral("n"), empregados}}))
        return;
    if (primeira(QStringLiteral("select first 1 EFCODIGO, EFDESCONTO from ALFC29EF where EFVALORINICIAL <= :v and "
                                "EFVALORFINAL >= :v order by EFCODIGO"),
                 {{QStringLiteral("v"), ug::Trunc2Casas(valor)}}))
        return;
    faixa = 0;
    desconto = Currency();
}

QString RotuloFaixaEPP(int faixa, Currency desconto)
{
    if (faixa < 1)
        return QStringLiteral("Benefícios Art. 11, II ");
    return QStringLiteral("Benefícios Art. 11, II (Faixa %1 - Desconto %2)")
        .arg(faixa)
        .arg(ptbr::formatNumber(desconto, QStringLiteral("0.####")));
}

QStringList RotulosEmpregadosEPP(const QDate& periodo)
{
    QStringList out;
    for (int antes = 3; antes >= 0; --antes)
        out << QStringLiteral("Nº de Empregados em ") + ptbr::formatDate(periodo.addMonths(-antes), QStringLiteral("mm/yyyy"));
    return out;
}

void CalculoEPP(db::DataSet& guia, const QDate& periodo, int empresa)
{
    if (!confirmaCalculo())
        return;

    // 1. The previous month's guide of the active company.
    const std::vector<db::Value> anteriorRow =
        guiaAnterior(periodo, "EGNUMEROEMPREGADOS1, EGNUMEROEMPREGADOS2, EGNUMEROEMPREGADOS3, EGNUMEROEMPREGADOS4, "
                              "EGMEDIAEMPREGADOS, EGSAIDASANOANTERIOR, EGAPOSDEVEDORICMS");
    const bool temAnterior = !anteriorRow.empty();

    if (guia.state() == db::DataSetState::Browse)
        guia.edit();
    if (temAnterior)
        for (int i = 0; i < 5; ++i) {
            db::Field& f = campo(guia, EmpregadosAnteriores[i]);
            if (f.asInteger() <= 0)
                f.setValue(anteriorRow[i]);
        }
    grava(guia, "EGSAIDASANOANTERIOR", temAnterior ? valorDe(anteriorRow[5]) : Currency());

    // 2. The month's book lines, each amount to the cent as the registers print it.
    Currency somas[2][3];  // entries, exits: other, base, ICMS
    db::Statement s(banco(), QStringLiteral("select mov.TIPO_MOVIMENTO_ESC, coalesce(%5, 0), coalesce(%6, 0), "
                                            "coalesce(%7, 0) "
                                            "from ALFM2001 mov%1where %2 and %3 and %4 and mov.TIPO_MOVIMENTO_ESC in ('E', 'S') "
                                            "group by mov.TIPO_MOVIMENTO_ESC")
                                 .arg(QLatin1String(ComDocumento), QLatin1String(DoMes), QLatin1String(LinhasDoLivro),
                                      frame::LinhaConta(QStringLiteral("mov"), QStringLiteral("nf")),
                                      frame::SomaCentavos(QStringLiteral("mov.VL_OUTRAS")),
                                      frame::SomaCentavos(QStringLiteral("mov.BASE_CALCULO")),
                                      frame::SomaCentavos(QStringLiteral("mov.VL_ICMS"))));
    s.setParams(doMes(empresa, periodo));
    s.execute();
    while (s.fetch()) {
        const int lado = s.value(0).asString() == u"E" ? 0 : 1;
        for (int i = 0; i < 3; ++i)
            somas[lado][i] = s.value(i + 1).asCurrency();
    }
    s.close();
    grava(guia, "EGENTRADASSEMICMS", somas[0][0]);
    grava(guia, "EGENTRADASCOMICMS", somas[0][1]);
    grava(guia, "EGCREDITOPORENTRADA", somas[0][2]);
    grava(guia, "EGSAIDASSEMICMS", somas[1][0]);
    grava(guia, "EGSAIDASCOMICMS", somas[1][1]);
    grava(guia, "EGDEBITOSAIDA", somas[1][2]);

    // 3. A credit balance left by the previous guide.
    if (temAnterior && !anteriorRow[6].isNull() && anteriorRow[6].asCurrency() < Currency())
        grava(guia, "EGANTESCREDITOANTERIOR", anteriorRow[6].asCurrency());

    // 4. The balance; the other of the two keeps its value.
    const Currency creditos = valor(guia, "EGCREDITOPORENTRADA");
    const Currency debitos = valor(guia, "EGDEBITOSAIDA");
    if (debitos >= creditos)
        grava(guia, "EGANTESDEVEDORICMS", debitos - creditos);
    else
        grava(guia, "EGANTESCREDITOTRANSPORTAR", creditos - debitos);

    // 5. Three percent of the entry credits.
    grava(guia, "EGBENEFICIODECRETO", Currency::multiply(creditos, *Scaled::parse("0.03"), RoundMode::TowardZero));

    // 6. The month's UPF. A value of 0 is as good as none: exits are divided by it.
    const db::Value moeda = banco().scalar(
        QStringLiteral("select first 1 MOEDA from AGPC7601 where upper(DESCRICAO) = 'UPF' and ANO_MES = :mes "
                       "order by MOEDA"),
        {{QStringLiteral("mes"), ptbr::formatDate(periodo, QStringLiteral("yyyy")) + ptbr::formatDate(periodo, QStringLiteral("mm"))}});
    const std::optional<Currency> upf =
        moeda.isNull() ? std::nullopt : ug::CotacaoMoeda(moeda.asString(), QDate(periodo.year(), periodo.month(), 1));
    if (!upf)
        ug::MostraAviso(QStringLiteral("UPF Não cadastrada no mês. Informe o valor da moeda no dia 1 do mês corrente."),
                        true);

    // 7. The range, by employees of the month or by exits in UPF.
    int faixa = 0;
    Currency desconto;
    VerificarFaixaDescontoEPP(Currency::divide(valor(guia, "EGSAIDASCOMICMS"), *upf, RoundMode::TowardZero),
                              int(campo(guia, "EGNUMEROEMPREGADOS4").asInteger()), faixa, desconto);
    campo(guia, "EFCODIGO").setValue(faixa);

    // 8-10. The benefits and the balance after them.
    const Currency devedor = valor(guia, "EGANTESDEVEDORICMS");
    const Currency decreto = valor(guia, "EGBENEFICIODECRETO");
    grava(guia, "EGBENEFICIODESCONTO",
          Currency::divide(Currency::multiply(devedor - decreto, desconto.toScaled(), RoundMode::TowardZero),
                           Currency(100), RoundMode::TowardZero));
    grava(guia, "EGAPOSDEVEDORICMS",
          devedor - decreto - valor(guia, "EGBENEFICIODESCONTO") - valor(guia, "EGBENEFICIOOUTROS"));
    grava(guia, "EGAPOSICMSNAOCOMPENSADO", valor(guia, "EGAPOSDEVEDORICMS"));

    ug::MostraAviso(QStringLiteral("Operação efetuada com sucesso!"), false);
}

Currency VerificarFaixaDescontoEPPSimples(Currency valor)
{
    db::Statement s(banco(), QStringLiteral("select first 1 EFDESCONTO, EFVALORDEDUCAO from ALFC29EF where EFTIPO = 'S' "
                                            "and EFVALORINICIAL <= :v and EFVALORFINAL >= :v order by EFCODIGO"));
    s.setParams({{QStringLiteral("v"), ug::Trunc2Casas(valor)}});
    s.execute();
    Currency icms;
    if (s.fetch()) {
        const Scaled parte = Scaled::divide(valor.toScaled() * valorDe(s.value(0)).toScaled(), Scaled::fromInt(100),
                                            Currency::Scale, RoundMode::HalfAwayFromZero);
        icms = Currency::fromScaled(parte) - valorDe(s.value(1));
    }
    s.close();
    return icms;
}

void CalcularICMSEPPSimples(db::DataSet& guia)
{
    const Currency icms = VerificarFaixaDescontoEPPSimples(valor(guia, "EGRECEITATRIBUTAVEL"));
    campo(guia, "EGICMSCALCULADO").setAsCurrency(icms);
    campo(guia, "EGAPOSICMSPROPRIO")
        .setAsCurrency(valor(guia, "EGAPOSDEVEDORICMS") + icms + valor(guia, "EGAPOSATUALIZACAOMONETARIA"));
}

void CalculoEPPSimples(db::DataSet& guia, const QDate& periodo, const QString& empresa)
{
    if (!confirmaCalculo())
        return;

    // 1. The previous month's guide of the active company.
    const std::vector<db::Value> anterior =
        guiaAnterior(periodo, "EGSAIDASANOANTERIOR, EGSAIDASMESREFERENCIA, EGAPOSDEVEDORDIFERIDO, EGMEDIAEMPREGADOS, "
                              "EGDESPESAMES, EGFOLHASALARIO");
    auto doAnterior = [&](int i) { return anterior.empty() ? Currency() : valorDe(anterior[i]); };

    // 2. Every amount from nothing: what was typed in 14, 16, 17 and 21 goes too.
    ug::ZerarFloatField(guia);

    // 3. The carries: 01, 02, and 20 from the previous 24.
    campo(guia, "EGSAIDASANOANTERIOR").setAsCurrency(doAnterior(0));
    campo(guia, "EGSAIDASMESREFERENCIA").setAsCurrency(doAnterior(1));
    campo(guia, "EGAPOSDEVEDORICMS").setAsCurrency(doAnterior(2));
    db::Field& empregados = campo(guia, "EGMEDIAEMPREGADOS");
    if (empregados.asInteger() <= 0)
        empregados.setValue(anterior.empty() ? db::Value(0) : anterior[3]);
    for (const auto& [coluna, i] : {std::pair{"EGDESPESAMES", 4}, std::pair{"EGFOLHASALARIO", 5}})
        if (valor(guia, coluna) <= Currency())
            campo(guia, coluna).setAsCurrency(doAnterior(i));

    // 4. The month's lines of the company and of its own branch that count, each
    // amount to the cent as the registers print it; an exit is 'S' or a line
    // without movement.
    const auto c = [](const char* coluna) {
        return frame::Centavos(QStringLiteral("coalesce(mov.%1, 0)").arg(QLatin1String(coluna)));
    };
    db::Statement s(banco(),
                    QStringLiteral(
                        "select "
                        "sum(case when mov.TIPO_MOVIMENTO_ESC = 'E' then %3 end), "
                        "sum(case when saida = 1 and livro = 1 then %3 end), "
                        "sum(case when saida = 1 then %3 - %4 end), "
                        "sum(case when saida = 1 and mov.AUX1 = 'ISS' then %3 end), "
                        "sum(case when saida = 1 and livro = 1 then %5 end), "
                        "sum(case when saida = 1 and livro = 1 then %6 end) "
                        "from (select m.*, "
                        "iif(m.TIPO_MOVIMENTO_ESC = 'S' or coalesce(m.TIPO_MOVIMENTO_ESC, '') = '', 1, 0) saida, "
                        "iif(coalesce(m.AUX1, '') in ('IMP', ''), 1, 0) livro from ALFM2001 m "
                        "left join ALFM20NF nf on nf.FMNFCODIGO = m.FMNFCODIGO where %1) mov "
                        "where %2 and mov.FILIAL = :filial")
                        .arg(frame::LinhaConta(QStringLiteral("m"), QStringLiteral("nf")), QLatin1String(DoMes),
                             c("VALOR_CONTABIL"), c("VL_OUTRAS"), c("VL_ISENTO"), c("RICMS_SUBSTITUICAO")));
    db::Params params = doMes(empresa.toInt(), periodo);
    params.push_back({QStringLiteral("filial"), empresa});
    s.setParams(params);
    s.execute();
    s.fetch();
    std::vector<Currency> somas;
    for (int i = 0; i < 6; ++i)
        somas.push_back(valorDe(s.value(i)));
    s.close();
    grava(guia, "EGENTRADASCOMICMS", somas[0]);
    grava(guia, "EGSAIDASCOMICMS", somas[1]);
    grava(guia, "EGRECEITABRUTA", somas[2]);
    grava(guia, "EGRECEITABRUTATOTAL", somas[2]);
    grava(guia, "EGPRESTACAOSERVICO", somas[3]);
    grava(guia, "EGSAIDAISENCAO", somas[4]);
    grava(guia, "EGSAIDASUBSTITUICAO", somas[5]);

    // 5-6. What leaves the gross revenue, and the taxable rest.
    Currency excluir;
    for (const char* coluna : {"EGPRESTACAOSERVICO", "EGSAIDAISENCAO", "EGSAIDAREDUCAO", "EGSAIDASUBSTITUICAO",
                               "EGSAIDADIFERIDO", "EGDEBITOSUBSTITUICAO"})
        excluir = excluir + valor(guia, coluna);
    campo(guia, "EGTOTALDEDUCAO").setAsCurrency(excluir);
    grava(guia, "EGRECEITATRIBUTAVEL", valor(guia, "EGRECEITABRUTA") - excluir);

    // 7-8. The ICMS of the range and what is due.
    CalcularICMSEPPSimples(guia);

    ug::MostraAviso(QStringLiteral("Operação efetuada com sucesso!"), false);
}

std::unique_ptr<db::Query> MovimentoEPP(int empresa, const QDate& periodo)
{
    auto q = std::make_unique<db::Query>(banco(), QStringLiteral("quRelLancamento"));
    // Every line, marked as the registers mark theirs: what does not count
    // prints as its label.
    q->setSql(QStringLiteral("select mov.*, cli.NOME, cli.CGC_CNPJ, forn.FCNPJ_CIC, forn.FNOME, op.DESC_OP_NF, op.TIPO_OP, "
                             "%3 as CANCELADO, %4 as COD_SIT "
                             "from ALFM2001 mov%5"
                             "left join AUGC0301 cli on cli.CODIGO_CLIENTE = mov.EMITENTE "
                             "left join AUGC0501 forn on forn.FCOD = mov.EMITENTE "
                             "left join AFVC0901 op on op.COD_OP = mov.OPERACAO "
                             "where %1 and %2 order by mov.DATA_DOC_FIS, mov.NUMERO_DOCUMENTO")
                  .arg(QLatin1String(DoMes), QLatin1String(LinhasDoLivro),
                       frame::LinhaOuDocumentoCancelado(QStringLiteral("mov"), QStringLiteral("nf")),
                       frame::SituacaoDaLinha(QStringLiteral("mov"), QStringLiteral("nf")), QLatin1String(ComDocumento)));
    for (const auto& [nome, v] : doMes(empresa, periodo))
        q->setParam(nome, v);
    return q;
}

}  // namespace ctb::fiscal_books
