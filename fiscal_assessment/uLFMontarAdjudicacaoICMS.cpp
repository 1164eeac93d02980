/*
 * Builds the report of ICMS credit on sales of goods bought under ST. For each row of the sales
 * query it finds the product's last ST purchase, derives the tax paid per unit and multiplies it
 * by the quantity sold. Each result goes two ways: a text line in the window and a row of
 * cdsLFAdjCredICMS for the report template. The purchase lookup runs on the shared query quGeral,
 * closing it before and after, so the sales query passed in must be a different object.
 */
#include "uLFRelatoriosApuracao.h"
#include "uLFLinhasApuracao.h"

#include "ClientDataSet.h"
#include "PtBr.h"
#include "Query.h"
#include "Scaled.h"
#include "Udatamod.h"
#include "udmRelCTB.h"
#include "uDados.h"
#include "uLFRelatorios64.h"
#include "uLFRelatoriosTexto.h"
#include "uMensagens.h"
#include "uRegistro.h"
#include "uStrToInt.h"
#include "uTextos.h"
#include "uValores.h"

#include <QCoreApplication>
#include <QScopeGuard>

namespace ctb::fiscal_assessment {

namespace {

// Unit values and credits keep eight places: a unit of 0.333 on three units is 0.999.
constexpr int Casas = 8;

// The latest ST purchase of the product on or before the sale. A purchase of
// no quantity gives no unit value and is passed over for the one before it.
const QString UltimaEntrada = QStringLiteral(
    "select first 1\n"
    "  coalesce(mi.DOCUMENTO, '') || ' ' || coalesce(mi.SERIE, '') as NOTA_COMPRA,\n"
    "  mi.QUNATIDADEPRODUTO as QUANTIDADE,\n"
    "  mi.MEITBASESUBST as BASE_SUBST, mi.MEITICMSSUBST as ALIQ_SUBST,\n"
    "  mi.MEITFEBASESUBST as BASE_SUBST_FE, mi.MEITFEICMSSUBST as ALIQ_SUBST_FE\n"
    "from ACEM14IT mi\n"
    "  join AFVC0901 op on (op.COD_OP = mi.COD_OP)\n"
    "where mi.CODIGOPRODUTO = :produto and op.TIPO_OP = '5' and op.COD_TRIB = '10'\n"
    "  and mi.DATA <= :data and coalesce(mi.QUNATIDADEPRODUTO, 0) <> 0");

// A null column counts as zero, so a purchase lacking its base or rate yields a zero unit value
// instead of an error.
Scaled numero(const db::Query& q, const char* coluna)
{
    const db::Field& f = q.fieldByName(QString::fromLatin1(coluna));
    return f.isNull() ? Scaled() : f.asScaled();
}

// (base / quantity) × (rate / 100), exact to its places.
Scaled unitario(const db::Query& q, const char* base, const char* aliquota)
{
    // The product is taken first and divided once, which leaves a single division to round. Base
    // 250.00, rate 18 and quantity 50 give 4500 / 5000 = 0.9 per unit. The divisor needs a
    // quantity other than zero, which the where clause of UltimaEntrada ensures.
    const Scaled numerador = Scaled::multiply(numero(q, base), numero(q, aliquota), Casas, RoundMode::HalfAwayFromZero);
    const Scaled divisor = Scaled::multiply(numero(q, "QUANTIDADE"), Scaled::fromInt(100), 6, RoundMode::HalfAwayFromZero);
    return Scaled::divide(numerador, divisor, Casas, RoundMode::HalfAwayFromZero);
}

// A default Compra, with no note and a zero unit value, is how the lookup reports that no purchase
// was found.
struct Compra {
    QString nota;
    Scaled unitario;
};

Compra ultimaEntrada(const QString& produto, const QDate& data, const QString& filial)
{
    db::Query& q = ug::dmGlobal->quGeral;
    q.close();
    // The guard closes the shared query on the early return and when an exception passes through,
    // too.
    const auto fechar = qScopeGuard([&q] { q.close(); });
    QString sql = UltimaEntrada;
    if (!filial.trimmed().isEmpty())
        sql += QStringLiteral(" and mi.MELOCAL = :filial");
    // The order goes on last because the branch condition may have been added to the where clause.
    // With "first 1", this descending date and time order is what makes the single row the latest
    // purchase.
    q.setSql(sql + QStringLiteral("\norder by mi.DATA desc, mi.HORAMOVIMENTO desc"));
    q.setParam(QStringLiteral("produto"), produto);
    q.setParam(QStringLiteral("data"), data.isValid() ? db::Value(data) : db::Value());
    // The :filial parameter exists only when the condition was appended above, so both tests must
    // stay the same.
    if (!filial.trimmed().isEmpty())
        q.setParam(QStringLiteral("filial"), filial.trimmed());
    if (ug::dmGlobal->bDetectarErroSQL)
        ug::MostraAvisoExtenso(QStringLiteral("última entrada do produto"), ug::GetSQLtextComParametros(q), false,
                               QStringLiteral("Confirmação"));
    q.open();
    if (q.eof())
        return {};
    // The BASE_SUBST_FE and ALIQ_SUBST_FE pair wins when it gives a positive value; otherwise the
    // plain pair of the same purchase is used. No older purchase is tried if both give zero.
    const Scaled fe = unitario(q, "BASE_SUBST_FE", "ALIQ_SUBST_FE");
    return {q.fieldByName(QStringLiteral("NOTA_COMPRA")).asString(),
            fe > Scaled() ? fe : unitario(q, "BASE_SUBST", "ALIQ_SUBST")};
}

// The report data module, made when missing and kept until the application ends.
frame::TdmRelCTB& dados()
{
    // The flag registers the cleanup once even if the pointer is cleared and the module made
    // again. The routine reads the pointer when it runs, so it deletes the module current at that
    // time, and deleting null does nothing.
    if (!frame::dmRelCTB) {
        frame::dmRelCTB = new frame::TdmRelCTB();
        static bool registrado = false;
        if (!registrado) {
            registrado = true;
            qAddPostRoutine([] { delete frame::dmRelCTB; });
        }
    }
    return *frame::dmRelCTB;
}

QString valor(const Scaled& v, int largura)
{
    // Padding never cuts: an amount longer than the width is kept whole, and width 0 gives the
    // bare text, as the total line uses it.
    return ptbr::formatNumber(v, QStringLiteral("###,###,##0.00")).rightJustified(largura, u' ');
}

}  // namespace

void MontarRelAdjudicacaoCreditoICMS(TfmLFRelatorios64& janela, db::Query* consulta, const QString& filial,
                                     const ContextoRelatorio& contexto)
{
    try {
        Adicionar(janela, Regua(), Junto::ComSeguinte);
        if (!consulta)
            return;
        // Rows of an earlier run are removed before the loop, with any pending edit cancelled
        // first. If the module does not exist yet there is nothing to clear, and dados() makes it
        // at the first credited row.
        if (frame::dmRelCTB) {
            ug::CancelarAlteracoes(frame::dmRelCTB->cdsLFAdjCredICMS);
            frame::dmRelCTB->cdsLFAdjCredICMS.emptyDataSet();
        }
        int quantidade = 0;
        Scaled total;
        const auto campo = [consulta](const char* nome) -> const db::Field& {
            return consulta->fieldByName(QString::fromLatin1(nome));
        };
        for (consulta->first(); !consulta->eof(); consulta->next()) {
            const Compra compra = ultimaEntrada(campo("COD_PRODUTO").asString(), campo("DATA_VENDA").asDate(), filial);
            // A sale with no ST purchase, or with one of zero tax, is neither printed nor counted,
            // so "Quantidade de Itens" is the number of printed items and not of sales read.
            if (compra.unitario.isZero())
                continue;
            const Scaled qtd = campo("QTD_VENDA").isNull() ? Scaled() : campo("QTD_VENDA").asScaled();
            // The row's credit to the cent, as it prints: the total and the template add that.
            const Scaled credito =
                ug::Trunc2Casas(Scaled::multiply(qtd, compra.unitario, Casas, RoundMode::HalfAwayFromZero));
            // The product's description and the customer's name go on below, whole.
            AdicionarCampos(janela, {{campo("COD_PRODUTO").asString(), 10},
                                     {campo("DESC_PRODUTO").asString(), 50, true},
                                     {compra.nota, 12},
                                     {campo("NOTA_VENDA").asString(), 16},
                                     {campo("QTD_VENDA").asString(), 8},
                                     {campo("CLIENTE").asString(), 56, true},
                                     {campo("UF_VENDA").asString(), 10},
                                     fiscal_reports::Fixo(valor(credito, 14))});
            total += credito;
            ++quantidade;

            // Book and page read before the row starts, so a refused number leaves no row half made.
            const int livro = ug::StrToInt(contexto.livro);
            const int pagina = ug::StrToInt(contexto.pagina);
            // A missing period limit prints as empty text, leaving the " a " between the two dates
            // in place.
            const auto data = [](const std::optional<QDate>& d) {
                return d ? ptbr::formatDate(*d, QStringLiteral("dd/mm/yy")) : QString();
            };
            db::ClientDataSet& cds = dados().cdsLFAdjCredICMS;
            if (!cds.isActive())
                cds.createDataSet();
            cds.append();
            // If setting a field or posting throws, this drops the appended row. It also runs
            // after a successful post, at the end of each pass.
            const auto desfazer = qScopeGuard([&cds] { ug::CancelarAlteracoes(cds); });
            const auto texto = [&cds](const char* nome, const QString& v) {
                cds.fieldByName(QString::fromLatin1(nome)).setAsString(v);
            };
            texto("PRODUTO", campo("COD_PRODUTO").asString());
            texto("DESCRICAO", campo("DESC_PRODUTO").asString());
            texto("NOTA_COMPRA", compra.nota);
            texto("NOTA_VENDA", campo("NOTA_VENDA").asString());
            cds.fieldByName(QStringLiteral("QTD_VENDA")).setValue(qtd);
            texto("CLIENTE", campo("CLIENTE").asString());
            texto("UF_VENDA", campo("UF_VENDA").asString());
            cds.fieldByName(QStringLiteral("VALOR_ST")).setValue(credito);
            texto("PERIODO", data(contexto.dataDe) + QStringLiteral(" a ") + data(contexto.dataAte));
            cds.fieldByName(QStringLiteral("LIVRO")).setValue(livro);
            cds.fieldByName(QStringLiteral("PAGINA")).setValue(pagina);
            cds.post();
        }
        Adicionar(janela, Regua(), Junto::ComSeguinte);
        // With no credited sale this line still prints, showing zero items and a zero total.
        Adicionar(janela, (QStringLiteral("Quantidade de Itens: ") + QString::number(quantidade) + QString(17, u' ')
                           + QStringLiteral("Total ST Paga: ") + valor(total, 0))
                              .rightJustified(176, u' '));
        Adicionar(janela, Regua());
    } catch (const std::exception& e) {
        Falha(e, QStringLiteral("Erro: ao gerar Relatório de Adjudicação de Crédito de ICMS.\r"));
    }
}

}  // namespace ctb::fiscal_assessment
