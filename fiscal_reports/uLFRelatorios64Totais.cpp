// The running totals the register and assessment builders share, and the code
// of fiscal values of the entry register.
#include "uLFRelatorios64.h"

#include "uLog.h"
#include "uMensagens.h"
#include "uRegistro.h"
#include "uValores.h"

namespace ctb::fiscal_reports {

namespace {

const QString MarcaTotalizar = QStringLiteral("[TfmLFRelatorios64.TotalizarRegistros]");
const QString MarcaRetornar = QStringLiteral("[TfmLFRelatorios64.RetornaTotalRegistro]");

// As the trace shows amounts: no trailing zeros ("2.5", "0").
QString texto(Currency valor)
{
    // Zeros go first and the point after them: "3.0000" is cut to "3." and then to "3".
    QString t = QString::fromStdString(valor.toString());
    while (t.endsWith(u'0'))
        t.chop(1);
    if (t.endsWith(u'.'))
        t.chop(1);
    return t;
}

// The first row of the key, trimmed and in any case.
bool localizar(db::ClientDataSet& totais, const QString& chave)
{
    // The trim touches the sought key alone; CriarTotalRegistro stores its key as given.
    return totais.locate(QStringLiteral("DESCRICAO"), {db::Value(chave.trimmed())}, {.caseInsensitive = true});
}

// A failed total: an abort goes on as it is; any other error is reported, then
// its warning shown, which with `aborta` ends the builder. A half-made edit of
// the total is dropped, so the table stays usable.
void Falhou(db::ClientDataSet& totais, const std::exception& e, const QString& rotina, const QString& aviso, bool aborta)
{
    // The edit is dropped before the kind of error is looked at, so an abort leaves the table out
    // of edit mode too. The bare throw below passes on the exception being handled, which is why
    // this may be called from inside a catch block and nowhere else.
    ug::CancelarAlteracoes(totais);
    if (ug::OperacaoAbortada(e))
        throw;
    ug::TratarExcecaoBanco(QStringLiteral("TfmLFRelatorios64.") + rotina, e, QString());
    ug::MostraAviso(aviso + ug::TratarExcecao(e), aborta);
}

}  // namespace

// Opens the table in memory, empty, with the two columns the methods below look up by name. It has
// to run before them, since they use cdsTmp as already created.
void TfmLFRelatorios64::CriarTotais()
{
    cdsTmp.setName(QStringLiteral("cdsTmp"));
    cdsTmp.addField(QStringLiteral("DESCRICAO"), db::FieldType::String, 255);
    cdsTmp.addField(QStringLiteral("TOTAL"), db::FieldType::Numeric, 18, Currency::Scale);
    cdsTmp.createDataSet();
}

// Adds `valor` to the row of `chave`, which CriarTotalRegistro must have made before. An unknown
// key changes no total and raises nothing; the log alone tells.
void TfmLFRelatorios64::TotalizarRegistros(bool zerar, const QString& chave, Currency valor)
{
    try {
        ug::Log(MarcaTotalizar, QStringLiteral("***INICIO"));
        ug::Log(MarcaTotalizar, QStringLiteral("Chave:") + chave);
        ug::Log(MarcaTotalizar, QStringLiteral("Valor:") + texto(valor));
        ug::Log(MarcaTotalizar, QStringLiteral("Zerar:") + (zerar ? QStringLiteral("True") : QStringLiteral("False")));
        // This clears the rows of all keys, not just this one's. The search that follows then
        // finds nothing, so a call with `zerar` does no more than reset and its `valor` is not
        // kept.
        if (zerar)
            cdsTmp.emptyDataSet();
        if (localizar(cdsTmp, chave)) {
            db::Field& total = cdsTmp.fieldByName(QStringLiteral("TOTAL"));
            const Currency antes = total.asCurrency();
            ug::Log(MarcaTotalizar, QStringLiteral("Encontrou registro"));
            ug::Log(MarcaTotalizar, QStringLiteral("Total Antes:") + texto(antes));
            cdsTmp.edit();
            // The sum is cut to cents at each addition, so fractions do not build up: 10.00 plus
            // 0.019 is stored as 10.01, and another 0.019 makes 10.02, where adding first and
            // cutting last would give 10.03.
            total.setValue(ug::Trunc2Casas(antes + valor));
            cdsTmp.post();
            ug::Log(MarcaTotalizar, QStringLiteral("Total Após:") + texto(total.asCurrency()));
        } else {
            ug::Log(MarcaTotalizar, QStringLiteral("NÃO Encontrou Registro"));
        }
        ug::Log(MarcaTotalizar, QStringLiteral("***FIM"));
    } catch (const std::exception& e) {
        Falhou(cdsTmp, e, QStringLiteral("TotalizarRegistros"), QStringLiteral("Falha ao totalizar registro\r"), true);
    }
}

// An unknown key gives zero, the same answer as a total that received nothing. A failure other
// than an abort shows its warning and also gives zero, so the caller goes on with its line.
Currency TfmLFRelatorios64::RetornaTotalRegistro(const QString& chave)
{
    Currency resultado;
    try {
        ug::Log(MarcaRetornar, QStringLiteral("***INICIO"));
        ug::Log(MarcaRetornar, QStringLiteral("Chave:") + chave);
        if (localizar(cdsTmp, chave)) {
            ug::Log(MarcaRetornar, QStringLiteral("Encontrou Registro"));
            resultado = ug::Trunc2Casas(cdsTmp.fieldByName(QStringLiteral("TOTAL")).asCurrency());
        } else {
            ug::Log(MarcaRetornar, QStringLiteral("NÃO Encontrou Registro"));
        }
        ug::Log(MarcaRetornar, QStringLiteral("Resultado:") + texto(resultado));
        ug::Log(MarcaRetornar, QStringLiteral("***FIM"));
    } catch (const std::exception& e) {
        Falhou(cdsTmp, e, QStringLiteral("RetornaTotalRegistro"),
               QStringLiteral("Falha ao retornar o totalizador do registro\r"), false);
        // The log calls after the assignment can fail as well, so a total already read is put back
        // to zero.
        resultado = Currency();
    }
    return resultado;
}

// Does not look for an existing row: a second one with the same key would stay at zero, because
// the search stops at the first. Errors here go straight to the caller.
void TfmLFRelatorios64::CriarTotalRegistro(const QString& chave)
{
    cdsTmp.append();
    cdsTmp.fieldByName(QStringLiteral("DESCRICAO")).setValue(chave);
    cdsTmp.fieldByName(QStringLiteral("TOTAL")).setValue(Currency());
    cdsTmp.post();
}

// The order of the tests is the priority: with icms 0, isento 50 and outras 20 the code is "2".
// Amounts are compared after the cut to cents, so 0.009 counts as nothing, and so does a negative
// one. Codes 1 to 3 are those of the legend printed with the entry register.
QString TfmLFRelatorios64::RetornaCodApuracao(Currency icms, Currency isento, Currency outras, const QString& situacao)
{
    if (ug::Trunc2Casas(icms) > Currency())
        return QStringLiteral("1");
    if (ug::Trunc2Casas(isento) > Currency())
        return QStringLiteral("2");
    if (ug::Trunc2Casas(outras) > Currency())
        return QStringLiteral("3");
    // A document in one of these two situations may have no amount and leaves the column blank;
    // another one without amounts shows "ERRO" in the printed line. The texts are compared as they
    // come, untrimmed.
    if (situacao == u"06" || situacao == u"08")
        return QStringLiteral(" ");
    return QStringLiteral("ERRO");
}

}  // namespace ctb::fiscal_reports
