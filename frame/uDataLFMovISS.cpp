// The rules of the ISSQN line quLFMovISS (ALFM2001 rows with AUX1 "ISS"): defaults
// of a new line with the values the last one left, the emitter, CFOP and tax as
// the user types, the checks before a post and the audit lines.
#include "uDataCtb.h"

#include "Abort.h"
#include "Statement.h"
#include "uDados.h"
#include "uDataCtbRegras.h"
#include "uLancamento.h"
#include "uMensagens.h"
#include "uRegistro.h"

namespace ctb::frame {

using namespace ctb::db;

namespace {

// The emitter's name: the supplier's for a service taken, the customer's for one
// rendered, told apart by the operation's type as the emitter's rule does.
QString colunas()
{
    // The placeholder %1 stands twice and arg fills both with the same list of supplier types, so
    // the two joins exclude each other: a line matches AUGC0501 or AUGC0301, not both, and
    // coalesce takes the name that was found. Op has to be joined first, because both conditions
    // read its TIPO_OP. A line whose operation is missing or has no type falls to the customer
    // side through the "is null" test; without it a null type would match neither join.
    return QStringLiteral(
               "select ISS.CODIGO, ISS.NUMERO_DOCUMENTO, ISS.A_NF, ISS.ESPECIE, ISS.SERIE, ISS.DATA_DOC_FIS, "
               "ISS.DATA_MOV_ENT, ISS.EMITENTE, coalesce(Forn.FNOME, Cli.NOME) NOME, ISS.ESTADO, ISS.FILIAL, "
               "ISS.OPERACAO, ISS.CODIGO_FISCAL, ISS.TIPO_MOVIMENTO_ESC, ISS.VALOR_CONTABIL, ISS.BASE_CALCULO, "
               "ISS.ALIQ_ICMS, ISS.VL_ICMS, ISS.VL_OUTRAS, ISS.CODIGO_CONTABIL, ISS.AUX1, ISS.IAUX2, ISS.SAUX3, "
               "ISS.FMCODSITUACAO, ISS.CRCODIGO "
               "from ALFM2001 ISS left outer join AFVC0901 Op on Op.COD_OP = ISS.OPERACAO "
               "left outer join AUGC0501 Forn on Forn.FCOD = ISS.EMITENTE and Op.TIPO_OP in (%1) "
               "left outer join AUGC0301 Cli on Cli.CODIGO_CLIENTE = ISS.EMITENTE "
               "and (Op.TIPO_OP is null or Op.TIPO_OP not in (%1)) ")
        .arg(tiposFornecedorSql());
}

// The base and the rate as typed; a rate above 0 gives the tax.
void baseOuAliquotaDigitada(Field& f, const QString& text)
{
    // The typed text goes into its field first, so that the product below already reads the new
    // value, whichever of the two fields was typed. With a base of 1000 and a rate of 5 the tax is
    // 5 x 1000 / 100 = 50.
    f.setAsString(text);
    DataSet& d = f.dataSet();
    // A rate of zero leaves VL_ICMS as it stands, so a tax typed by hand survives a change of the
    // base. Multiplying before dividing keeps the rounding to a single step.
    const Scaled aliquota = d.fieldByName("ALIQ_ICMS").asScaled();
    if (aliquota.sign() > 0)
        d.fieldByName("VL_ICMS").setValue(Scaled::divide(aliquota * d.fieldByName("BASE_CALCULO").asScaled(),
                                                         Scaled::fromInt(100), Currency::Scale,
                                                         RoundMode::HalfAwayFromZero));
}

// "... do documento "123" ..."
QString doDocumento(DataSet& d)
{
    return QStringLiteral(" do documento \"") + d.fieldByName("NUMERO_DOCUMENTO").asString() + u'"';
}

}  // namespace

// Wires the dataset once: fields, select, update statements and then the handlers. The fields have
// to be declared first, since fieldNames and each fieldByName below look them up. CarregaCtbISS
// later changes only the parameter.
void TdmCtb::defineLFMovISS()
{
    Query& q = quLFMovISS;
    declare(q, {
                   {"CODIGO", FieldType::Integer, 0, 0, "Código", "", true},
                   {"NUMERO_DOCUMENTO", FieldType::String, 6, 0, "Nº Documento Inicio"},
                   {"A_NF", FieldType::String, 6, 0, "Nº Documento Fim"},
                   // The column's width: conversions write three-letter species.
                   {"ESPECIE", FieldType::String, 3, 0, "Espécie"},
                   {"SERIE", FieldType::String, 2, 0, "Série"},
                   {"DATA_DOC_FIS", FieldType::Date, 0, 0, "Data Documento", "dd/mm/yy"},
                   {"DATA_MOV_ENT", FieldType::Date, 0, 0, "Data Movimento", "dd/mm/yy"},
                   {"EMITENTE", FieldType::String, 5, 0, "Cliente ou Fornec."},
                   {"NOME", FieldType::String, 60},
                   {"ESTADO", FieldType::String, 2, 0, "Estado"},
                   {"FILIAL", FieldType::String, 2, 0, "Filial"},
                   {"OPERACAO", FieldType::String, 5, 0, "Operacao"},
                   {"CODIGO_FISCAL", FieldType::String, 5, 0, "CFOP"},
                   {"TIPO_MOVIMENTO_ESC", FieldType::String, 1, 0, "Tipo de Movimento"},
                   {"VALOR_CONTABIL", FieldType::Numeric, 0, 4, "Valor Contabil"},
                   {"BASE_CALCULO", FieldType::Numeric, 0, 4, "Base Cálculo ICMS", "###,###,##0.00"},
                   {"ALIQ_ICMS", FieldType::Numeric, 0, 4, "Alíquota ICMS", "###,###,##0.00"},
                   {"VL_ICMS", FieldType::Numeric, 0, 4, "Valor ICMS", "###,###,##0.00"},
                   {"VL_OUTRAS", FieldType::Numeric, 0, 4, "Valor Outras ICMS", "###,###,##0.00"},
                   {"CODIGO_CONTABIL", FieldType::Integer, 0, 0, "Código Contábil", "0000000"},
                   {"AUX1", FieldType::String, 5},
                   {"IAUX2", FieldType::Integer},
                   {"SAUX3", FieldType::String, 400},
                   {"FMCODSITUACAO", FieldType::String, 2},
                   // The titles a conversion links to the line as it writes it.
                   {"CRCODIGO", FieldType::String, 6},
               });
    q.fieldByName("DATA_DOC_FIS").setEditMask(QStringLiteral("!99/99/99;1;_"));
    q.fieldByName("DATA_MOV_ENT").setEditMask(QStringLiteral("!99/99/99;1;_"));
    // The test on AUX1 keeps other kinds of book line out: the code of a row that is not "ISS"
    // opens an empty dataset. The new record writes the same "ISS", or its line could not be
    // opened again here.
    q.setSql(colunas() + QStringLiteral("where ISS.CODIGO = :Codigo and ISS.AUX1 = 'ISS'"));
    QStringList stored = fieldNames(q);
    // NOME comes from the joined supplier or customer and is no column of ALFM2001, so it must not
    // reach the statements that write the row. A further joined column would have to be removed
    // here too.
    stored.removeOne(QStringLiteral("NOME"));
    // The select passed last finds the row by its key through the same joins, so the name comes
    // back with the stored columns.
    q.setUpdateSql(storedUpdates(QStringLiteral("ALFM2001"), stored, {QStringLiteral("CODIGO")},
                                 colunas() + QStringLiteral("where ISS.CODIGO = :CODIGO")));

    // ---- field rules
    q.fieldByName("EMITENTE").onChange = [](Field& f) {
        const QString codigo = f.asString();
        if (codigo.trimmed().isEmpty())
            return;
        // The operation decides which register is searched, so the code is looked up under the
        // operation the line holds at this moment.
        DataSet& d = f.dataSet();
        // The typed code stays when it is unknown; only the name waits for a good one.
        if (emitenteFornecedor(ug::TipoOperacao(d.fieldByName("OPERACAO").asString()))) {
            const auto nome = procurar(QStringLiteral("select FNOME from AUGC0501 where FCOD = :c"),
                                       {{QStringLiteral("c"), codigo}});
            // The argument true makes the warning end the handler by an exception. The line after
            // it relies on that, because it reads the optional without another test; with false it
            // would read an empty one.
            if (!nome)
                ug::MostraAviso(QStringLiteral("Fornecedor Inválido \"") + codigo + QStringLiteral("\"."), true);
            d.fieldByName("NOME").setValue(*nome);
        } else {
            const auto nome = procurar(QStringLiteral("select NOME from AUGC0301 where CODIGO_CLIENTE = :c"),
                                       {{QStringLiteral("c"), codigo}});
            if (!nome)
                ug::MostraAviso(QStringLiteral("Cliente Inválido \"") + codigo + QStringLiteral("\"."), true);
            d.fieldByName("NOME").setValue(*nome);
        }
    };
    // The operation brings its CFOP along. The CFOP in turn decides the direction of the line in
    // beforePost, through the register ALFC2101.
    q.fieldByName("OPERACAO").onChange = [](Field& f) {
        if (f.asString().trimmed().isEmpty())
            return;
        const QString cfop = ug::CarregaDado(QStringLiteral("COD_NATUREZA"), QStringLiteral("AFVC0901"),
                                             QStringLiteral("where COD_OP = :op"), {{QStringLiteral("op"), f.value()}});
        Field& fiscal = f.dataSet().fieldByName("CODIGO_FISCAL");
        // An operation without a CFOP clears the field, so that the code of the operation chosen
        // before does not stay on the line.
        cfop.isEmpty() ? fiscal.clear() : fiscal.setValue(cfop);
    };
    // Base and rate share one handler, since a change in either gives a new product.
    q.fieldByName("BASE_CALCULO").onSetText = baseOuAliquotaDigitada;
    q.fieldByName("ALIQ_ICMS").onSetText = baseOuAliquotaDigitada;
    q.fieldByName("DATA_DOC_FIS").onSetText = ValidaData;
    q.fieldByName("DATA_MOV_ENT").onSetText = ValidaData;

    // ---- new record: the code and the defaults, with what the last line left
    q.onNewRecord = [](DataSet& d) {
        // The code is drawn as soon as the line is started, not when it is stored. A generator
        // does not go back on a rollback, so a line given up leaves a gap in the codes.
        try {
            // From the generator every writer of book lines draws from.
            d.fieldByName("CODIGO").setValue(
                ug::dmGlobal->Database1.scalar(QStringLiteral("select gen_id(GEN_FMCODIGO, 1) from rdb$database")));
            d.fieldByName("AUX1").setValue("ISS");
            // The rate, the series and the document date come from the values that afterPost keeps
            // in dmGlobal, so a run of similar documents needs less typing. The movement date is
            // today's instead.
            d.fieldByName("ALIQ_ICMS").setValue(ug::dmGlobal->rUltimaAliquotaISS);
            for (const char* name : {"BASE_CALCULO", "VALOR_CONTABIL", "VL_ICMS", "VL_OUTRAS"})
                d.fieldByName(QString::fromLatin1(name)).setValue(0);
            d.fieldByName("ESTADO").setValue("RS");
            d.fieldByName("FILIAL").setValue("01");
            d.fieldByName("DATA_MOV_ENT").setValue(QDate::currentDate());
            // With no series remembered the field stays empty, and beforePost refuses the line
            // until one is typed. The document date is handled in the same way: an invalid QDate
            // is not written.
            if (!ug::dmGlobal->sUltimaSerieISS.isEmpty())
                d.fieldByName("SERIE").setValue(ug::dmGlobal->sUltimaSerieISS);
            if (ug::dmGlobal->dUltimaDataDocISS.isValid())
                d.fieldByName("DATA_DOC_FIS").setValue(ug::dmGlobal->dUltimaDataDocISS);
        } catch (const ctb::Abort&) {
            // An abort has already been shown to the user, so it passes on as it is. Caught by the
            // next handler, it would bring up a second message.
            throw;
        } catch (const std::exception&) {
            // This warning also aborts, so the hook below runs only for a line that got its
            // defaults.
            ug::MostraAviso(QStringLiteral("Não foi possível inserir registro."), true);
        }
        hook(d, "ONNEWRECORD");
    };

    // ---- before post: the checks in order, then the direction and the account
    q.beforePost = [](DataSet& d) {
        // The company is stamped only when its dataset is open and has a row; otherwise IAUX2
        // keeps what it had. The beforeOpen handler below opens that dataset ahead of the line.
        if (ug::dmGlobal->quEmpresa.isActive() && !ug::dmGlobal->quEmpresa.isEmpty())
            d.fieldByName("IAUX2").setValue(ug::dmGlobal->iEmpresaAtiva);
        // Text made of blanks counts as empty in each check that uses this.
        auto empty = [&](const char* name) { return d.fieldByName(QString::fromLatin1(name)).asString().trimmed().isEmpty(); };
        // The document number is checked first because the messages after it quote the number
        // through doDocumento. Each failed check aborts the post, so the user sees one message at
        // a time.
        if (empty("NUMERO_DOCUMENTO"))
            ug::MostraAviso(QStringLiteral("Documento não informado."), true);
        // Zero is accepted, only a base below it is refused.
        if (d.fieldByName("BASE_CALCULO").asScaled().sign() < 0)
            ug::MostraAviso(QStringLiteral("Base de Cálculo") + doDocumento(d) + QStringLiteral(" Inválida."), true);
        if (d.fieldByName("DATA_DOC_FIS").isNull())
            ug::MostraAviso(QStringLiteral("Data") + doDocumento(d) + QStringLiteral(" não informado."), true);
        if (empty("SERIE"))
            ug::MostraAviso(QStringLiteral("Série") + doDocumento(d) + QStringLiteral(" não informada."), true);
        if (empty("ESTADO"))
            ug::MostraAviso(QStringLiteral("Estado") + doDocumento(d) + QStringLiteral(" não informado."), true);
        if (empty("EMITENTE"))
            ug::MostraAviso(QStringLiteral("Cliente ou Fornecedor") + doDocumento(d) + QStringLiteral("  não informado."),
                            true);
        Field& tipo = d.fieldByName("TIPO_MOVIMENTO_ESC");
        // A type "C" already on the line is kept. For other lines the direction is taken again
        // from the CFOP at each post, so it follows a changed CFOP.
        if (tipo.asString() != u"C") {
            const QString registro =
                ug::CarregaDado(QStringLiteral("ENTRADA_SAIDA"), QStringLiteral("ALFC2101"),
                                QStringLiteral("where CODIGO_OPERACAO = :c"),
                                {{QStringLiteral("c"), d.fieldByName("CODIGO_FISCAL").value()}})
                    .toUpper();
            // The register tells "e" from "E" and "s" from "S", but the book line holds only the
            // capital: a CFOP marked "e" gives "E". A CFOP that is empty or not registered counts
            // as "S".
            tipo.setValue(registro.trimmed().isEmpty() ? QStringLiteral("S") : registro);
        }
        // The account is taken from the operation at each post, so a value set on the line before
        // is replaced.
        d.fieldByName("CODIGO_CONTABIL")
            .setValue(ug::CarregaNumeroInteiro(QStringLiteral("CTA_CONTABIL"), QStringLiteral("AFVC0901"),
                                               QStringLiteral("where COD_OP = :op"),
                                               {{QStringLiteral("op"), d.fieldByName("OPERACAO").value()}}));
        // The hook comes last and therefore sees the direction and the account already filled in,
        // on a line that passed the checks.
        hook(d, "BEFOREPOST");
    };
    // The audit line goes before the commit, so that it is made durable with the line.
    q.afterPost = [](DataSet& d) {
        audit(QStringLiteral("Alterou Movimento do LF:") + d.fieldByName("CODIGO").asString(),
              QStringLiteral("Em/DtDoc/Op/Val:") + d.fieldByName("EMITENTE").displayText() + u'/'
                  + d.fieldByName("DATA_DOC_FIS").displayText() + u'/' + d.fieldByName("BASE_CALCULO").displayText(),
              QStringLiteral("ALFM2001"));
        commit();
        // The row is read again after the commit, so the values remembered below are the stored
        // ones.
        d.refresh();
        // These three feed the next onNewRecord. They are set after the commit, so a line that
        // failed to be stored does not change the defaults.
        ug::dmGlobal->dUltimaDataDocISS = d.fieldByName("DATA_DOC_FIS").asDate();
        ug::dmGlobal->sUltimaSerieISS = d.fieldByName("SERIE").asString();
        ug::dmGlobal->rUltimaAliquotaISS = d.fieldByName("ALIQ_ICMS").asCurrency();
        hook(d, "AFTERPOST");
    };
    q.beforeDelete = [](DataSet& d) { hook(d, "BEFOREDELETE"); };
    q.afterDelete = [](DataSet& d) {
        audit(QStringLiteral("Deletou Movimento do Livro Fiscal"), QString(), QStringLiteral("ALFM2001"));
        commit();
        hook(d, "AFTERDELETE");
    };

    // Before post reads the company dataset: it is open whenever a line is.
    traceOpen(q);
    // The handler already in place is copied before the field is assigned, and called from the new
    // one. The assignment alone would lose it, and with it the tracing of the open.
    auto trace = q.beforeOpen;
    q.beforeOpen = [trace](DataSet& d) {
        ug::dmGlobal->AbreEmpresa();
        trace(d);
    };
}

void TdmCtb::CarregaCtbISS(int codigo)
{
    // Closing would drop a typed line without a word: it is saved first, and a
    // refused save stops here with the line still in edit.
    ug::SalvarAlteracoes(quLFMovISS);
    quLFMovISS.close();
    // The parameter is set while the query is closed, so the open that follows runs with the new
    // code.
    quLFMovISS.setParam(QStringLiteral("codigo"), codigo);
    quLFMovISS.open();
}

}  // namespace ctb::frame
