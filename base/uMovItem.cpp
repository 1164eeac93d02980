#include "uMovItem.h"

#include "DataSet.h"
#include "DbError.h"
#include "Field.h"
#include "Query.h"
#include "Udatamod.h"
#include "uDados.h"
#include "uValores.h"

#include <vector>

namespace ug {

using namespace ctb::db;

namespace {

struct Coluna {
    const char* name;
    FieldType type;
    int size = 0;
    int scale = 0;
};

// The header columns the book windows read and write.
const std::vector<Coluna> kCabecalho = {
    {"DOCUMENTO", FieldType::String, 6},    {"COD_CLI", FieldType::String, 5},
    {"SERIE_DOC", FieldType::String, 2},    {"OPERACAO_DOC", FieldType::String, 5},
    {"LOCAL_DOC", FieldType::String, 2},    {"DATA", FieldType::Date},
    {"ENTRADA_SAIDA", FieldType::String, 1}, {"MEHORA", FieldType::String, 5},
    {"OPERACAOP", FieldType::String, 2},    {"TOTAL_DOC", FieldType::Numeric, 0, 4},
    {"TOTAL_PRODUTOS", FieldType::Numeric, 0, 4}, {"TOTAL_ICMS", FieldType::Numeric, 0, 4},
    {"TOTAL_IPI", FieldType::Numeric, 0, 4}, {"BCI", FieldType::Numeric, 0, 4},
    {"ICMS_SUBST", FieldType::Numeric, 0, 4}, {"RBCIIPI", FieldType::Numeric, 0, 4},
    {"MECALCULOAUTOMATICO", FieldType::String, 1}, {"MEMODELO", FieldType::String, 2},
    {"FRETE1_2", FieldType::String, 1},
};
const char* const kChaveCabecalho[] = {"DOCUMENTO", "COD_CLI", "SERIE_DOC", "OPERACAO_DOC", "LOCAL_DOC"};

// The item columns a typed invoice needs.
const std::vector<Coluna> kItens = {
    {"DOCUMENTO", FieldType::String, 6},        {"COD_CLI", FieldType::String, 5},
    {"SERIE", FieldType::String, 2},            {"COD_OP", FieldType::String, 5},
    {"MELOCAL", FieldType::String, 2},          {"SEQUENCIA", FieldType::Integer},
    {"DATA", FieldType::Date},                  {"CODIGOPRODUTO", FieldType::String, 11},
    {"DESCRICAOPRODUTO", FieldType::String, 120}, {"UNIDADE_MEDIDA", FieldType::String, 4},
    {"MEITCFOP", FieldType::String, 5},         {"QUNATIDADEPRODUTO", FieldType::Numeric, 0, 6},
    {"VALOR_UNITARIOPRODUTO", FieldType::Numeric, 0, 6}, {"ICMS_ITEM", FieldType::Numeric, 0, 4},
    {"IPI_ITEM", FieldType::Numeric, 0, 4},     {"DESCONTOPRODUTO", FieldType::Numeric, 0, 4},
    {"VALOR_TOTAL_UNIT", FieldType::Numeric, 0, 4}, {"TOTAL_IPI_ITEM", FieldType::Numeric, 0, 4},
};
const char* const kChaveItem[] = {"DOCUMENTO", "COD_CLI", "SERIE", "COD_OP", "MELOCAL", "SEQUENCIA"};

QString nome(const char* n) { return QString::fromLatin1(n); }

// The fields, the statement (with `where` and `order`) and the update object
// of `table`, keyed by its first `chave` columns.
template <std::size_t N>
void definir(Query& q, const QString& table, const std::vector<Coluna>& colunas, const char* const (&chave)[N],
             const QString& where, const QString& order)
{
    QStringList nomes, sets, valores, condicao, refresh;
    for (const Coluna& c : colunas) {
        Field& f = q.addField(nome(c.name), c.type, c.size, c.scale);
        if (c.type == FieldType::Numeric)
            f.setDisplayFormat(nome(kFormatoValor));
        nomes << f.fieldName();
        sets << f.fieldName() + QStringLiteral(" = :") + f.fieldName();
        valores << u':' + f.fieldName();
    }
    for (const char* k : chave) {
        condicao << nome(k) + QStringLiteral(" = :OLD_") + nome(k);
        refresh << nome(k) + QStringLiteral(" = :") + nome(k);
    }
    const QString select = QStringLiteral("select ") + nomes.join(QStringLiteral(", ")) + QStringLiteral(" from ") + table;
    q.setSql(select + QStringLiteral(" where ") + where + order);
    const QString onde = QStringLiteral(" where ") + condicao.join(QStringLiteral(" and "));
    q.setUpdateSql({QStringLiteral("update ") + table + QStringLiteral(" set ") + sets.join(QStringLiteral(", ")) + onde,
                    QStringLiteral("insert into ") + table + QStringLiteral(" (") + nomes.join(QStringLiteral(", "))
                        + QStringLiteral(") values (") + valores.join(QStringLiteral(", ")) + u')',
                    QStringLiteral("delete from ") + table + onde,
                    select + QStringLiteral(" where ") + refresh.join(QStringLiteral(" and "))});
}

// The invoice's highest item number, as stored.
qint64 ultimaSequencia(DataSet& d)
{
    Params p;
    for (const char* k : {"DOCUMENTO", "COD_CLI", "SERIE", "COD_OP", "MELOCAL"})
        p.emplace_back(nome(k), d.fieldByName(nome(k)).value());
    return MaximoDado(QStringLiteral("SEQUENCIA"), QStringLiteral("ACEM14IT"),
                      QStringLiteral("where DOCUMENTO = :DOCUMENTO and COD_CLI = :COD_CLI and SERIE = :SERIE "
                                     "and COD_OP = :COD_OP and MELOCAL = :MELOCAL"),
                      p);
}

}  // namespace

void DefinirMovimento(Query& q)
{
    definir(q, QStringLiteral("ACEM1401"), kCabecalho, kChaveCabecalho,
            QStringLiteral("DOCUMENTO = :DOCUMENTO and COD_CLI = :COD_CLI and SERIE_DOC = :SERIE_DOC "
                           "and OPERACAO_DOC = :OPERACAO_DOC and LOCAL_DOC = :LOCAL_DOC"),
            {});
}

void DefinirMovItem(Query& q)
{
    definir(q, QStringLiteral("ACEM14IT"), kItens, kChaveItem,
            QStringLiteral("DOCUMENTO = :DOCUMENTO and COD_CLI = :COD_CLI and SERIE = :SERIE "
                           "and COD_OP = :COD_OP and MELOCAL = :MELOCAL"),
            QStringLiteral(" order by SEQUENCIA"));
    q.fieldByName(QStringLiteral("VALOR_UNITARIOPRODUTO")).setDisplayFormat(nome(kFormatoValorUnitario));
    q.fieldByName(QStringLiteral("VALOR_UNITARIOPRODUTO")).setEditFormat(nome(kFormatoValorUnitario));
    q.fieldByName(QStringLiteral("DESCRICAOPRODUTO")).setReadOnly(true);
    q.onNewRecord = quMovItemNewRecord;
    q.fieldByName(QStringLiteral("CODIGOPRODUTO")).onChange = quMovItemCODIGOPRODUTOChange;
    q.fieldByName(QStringLiteral("QUNATIDADEPRODUTO")).onChange = quMovItemValorChange;
    q.fieldByName(QStringLiteral("VALOR_UNITARIOPRODUTO")).onChange = quMovItemValorChange;
    // Another user took the number meanwhile: the next one above both.
    q.onPostError = [](DataSet& d, const std::exception& e) {
        if (d.state() != DataSetState::Insert || !dynamic_cast<const KeyViolation*>(&e))
            return DataAction::Fail;
        Field& s = d.fieldByName(QStringLiteral("SEQUENCIA"));
        s.setValue(std::max<qint64>(ultimaSequencia(d), s.asInteger()) + 1);
        return DataAction::Retry;
    };
}

void quMovItemNewRecord(DataSet& d)
{
    const Query& cabecalho = dmGlobal->quMovimento;
    const char* const pares[][2] = {{"DOCUMENTO", "DOCUMENTO"}, {"COD_CLI", "COD_CLI"}, {"SERIE", "SERIE_DOC"},
                                    {"COD_OP", "OPERACAO_DOC"}, {"MELOCAL", "LOCAL_DOC"}, {"DATA", "DATA"}};
    for (const auto& [item, doc] : pares)
        d.fieldByName(nome(item)).setValue(cabecalho.fieldByName(nome(doc)).value());
    d.fieldByName(QStringLiteral("SEQUENCIA")).setValue(ultimaSequencia(d) + 1);
    for (Field* f : d.fields())
        if (f->dataType() == FieldType::Numeric)
            f->setValue(0);
}

void quMovItemCODIGOPRODUTOChange(Field& f)
{
    DataSet& d = f.dataSet();
    const QString codigo = f.asString().trimmed();
    const Params p{{QStringLiteral("c"), codigo}};
    // An unknown code clears what an earlier product left.
    for (const auto& [item, produto] : {std::pair{"DESCRICAOPRODUTO", "DESCRICAO"}, {"UNIDADE_MEDIDA", "UNIDADE_MEDIDA"}})
        d.fieldByName(nome(item))
            .setValue(codigo.isEmpty() ? QString()
                                       : CarregaDado(nome(produto), QStringLiteral("ACEC1101"),
                                                     QStringLiteral("where CODIGO = :c"), p));
}

void quMovItemValorChange(Field& f)
{
    DataSet& d = f.dataSet();
    const ctb::Scaled total = d.fieldByName(QStringLiteral("QUNATIDADEPRODUTO")).asScaled()
                              * d.fieldByName(QStringLiteral("VALOR_UNITARIOPRODUTO")).asScaled();
    const ctb::Currency t = Arredonda2Monetario(total);
    d.fieldByName(QStringLiteral("VALOR_TOTAL_UNIT")).setValue(t);
    const ctb::Scaled ipi = ctb::Scaled::divide(t.toScaled() * d.fieldByName(QStringLiteral("IPI_ITEM")).asScaled(),
                                                ctb::Scaled::fromInt(100), 12, ctb::RoundMode::HalfAwayFromZero);
    d.fieldByName(QStringLiteral("TOTAL_IPI_ITEM")).setValue(Arredonda2Monetario(ipi));
}

void CarregarDocumento(const QString& numero, const QString& emitente, const QString& serie, const QString& operacao,
                       const QString& filial)
{
    Query& cabecalho = dmGlobal->quMovimento;
    Query& itens = dmGlobal->quMovItem;
    itens.close();
    cabecalho.close();
    const QString chave[] = {numero, emitente, serie, operacao, filial};
    for (int i = 0; i < 5; ++i) {
        cabecalho.setParam(nome(kChaveCabecalho[i]), chave[i]);
        itens.setParam(nome(kChaveItem[i]), chave[i]);
    }
    cabecalho.open();
    itens.open();
}

}  // namespace ug
