/*
 * Builds the pieces from which the data module sets up its datasets: field declarations, generated
 * SQL, event handlers and small lookups. The define methods first declare a dataset's fields, then
 * pass their names through fieldNames into storedUpdates, so the declaration also decides which
 * columns are written. The handler makers return or install closures that run later, when the
 * dataset opens, shows a value or fails to post. Lookups run on the shared connection of
 * ug::dmGlobal, and lerConta also depends on its active company.
 */
#include "uDataCtbRegras.h"

#include "DbError.h"
#include "PtBr.h"
#include "Statement.h"
#include "uDados.h"
#include "uLancamento.h"
#include "uMensagens.h"
#include "uRegistro.h"

namespace ctb::frame {

using namespace ctb::db;

void declare(Query& q, std::initializer_list<FieldSpec> fields)
{
    for (const auto& s : fields) {
        Field& f = q.addField(QString::fromLatin1(s.name), s.type, s.size, s.scale);
        f.setDisplayLabel(QString::fromUtf8(s.label));
        f.setDisplayFormat(QString::fromUtf8(s.displayFormat));
        f.setRequired(s.required);
        f.setVisible(s.visible);
    }
}

// For table T with columns A and B and key A, the update reads "update T set A = :A, B = :B where
// A = :OLD_A".
UpdateSql storedUpdates(const QString& table, const QStringList& columns, const QStringList& key,
                        const QString& refreshSql)
{
    QStringList sets, values, oldKey, newKey;
    for (const QString& c : columns) {
        sets << c + QStringLiteral(" = :") + c;
        values << u':' + c;
    }
    for (const QString& k : key) {
        // Update and delete find the row by the key it had before the edit, so a changed key still
        // reaches it. The default refresh uses the new key, under which the row is stored
        // afterwards.
        oldKey << k + QStringLiteral(" = :OLD_") + k;
        newKey << k + QStringLiteral(" = :") + k;
    }
    const QString where = QStringLiteral(" where ") + oldKey.join(QStringLiteral(" and "));
    return {QStringLiteral("update ") + table + QStringLiteral(" set ") + sets.join(QStringLiteral(", ")) + where,
            QStringLiteral("insert into ") + table + QStringLiteral(" (") + columns.join(QStringLiteral(", "))
                + QStringLiteral(") values (") + values.join(QStringLiteral(", ")) + u')',
            QStringLiteral("delete from ") + table + where,
            !refreshSql.isEmpty() ? refreshSql
                                  : QStringLiteral("select * from ") + table + QStringLiteral(" where ")
                                        + newKey.join(QStringLiteral(" and "))};
}

QStringList fieldNames(const Query& q)
{
    QStringList out;
    for (Field* f : q.fields())
        if (!f->isCalculated())
            out << f->fieldName();
    return out;
}

void traceOpen(Query& q, bool masks)
{
    // Both handlers are assigned, not chained: a caller that sets its own afterOpen later must
    // keep this one and call it. The cast holds because the handler is installed on a Query.
    q.beforeOpen = [](DataSet& d) {
        auto& query = static_cast<Query&>(d);
        const QString mark = u'[' + query.name() + QStringLiteral("Open]");
        ug::Log(mark, QStringLiteral("***INICIO"));
        ug::Log(mark, ug::GetSQLtextComParametros(query));
    };
    q.afterOpen = [masks](DataSet& d) {
        ug::Log(u'[' + d.name() + QStringLiteral("Open]"), QStringLiteral("***FIM"));
        if (masks)
            ug::SetaMascaraField(d);
    };
}

void codeTable(Field& f, QStringList items, bool withCode)
{
    f.onGetText = [items, withCode](Field& field, QString& text, bool) {
        const QString code = field.asString();
        text.clear();
        if (code.isEmpty())
            return;
        for (const QString& item : items)
            if (item.section(QStringLiteral(" - "), 0, 0) == code) {
                // Section 1 onwards keeps later separators: "06 - A - B" gives "A - B".
                text = withCode ? item : item.section(QStringLiteral(" - "), 1);
                return;
            }
    };
}

ContaLida lerConta(qint64 codigo)
{
    ContaLida c;
    Statement s(ug::dmGlobal->Database1, QStringLiteral("select PCDESCRICAO, PACODIGO, CCCODIGO, PCSALDO, PCTIPO, MOMOEDA "
                                                        "from ACBC15PC where PCCODIGO = :c and PACODIGO = :e"));
    s.setParams({{QStringLiteral("c"), codigo}, {QStringLiteral("e"), ug::dmGlobal->iEmpresaAtiva}});
    s.execute();
    if (s.fetch()) {
        c.found = true;
        c.descricao = s.value(0).asString();
        c.empresa = int(s.value(1).asInt());
        c.centroCusto = int(s.value(2).asInt());
        c.saldo = s.value(3).asString();
        c.tipo = s.value(4).asString().trimmed();
        c.moeda = s.value(5).asString();
        s.close();
    }
    return c;
}

std::optional<Value> procurar(const QString& sql, const ug::Params& params)
{
    Statement s(ug::dmGlobal->Database1, sql);
    s.setParams(params);
    s.execute();
    if (!s.fetch())
        return std::nullopt;
    Value v = s.value(0);
    s.close();
    return v;
}

std::optional<Value> descricaoCentroCusto(const Value& codigo)
{
    return procurar(QStringLiteral("select CCDESCRICAO from AUGC19CC where CCCODIGO = :c"), {{QStringLiteral("c"), codigo}});
}

bool emitenteFornecedor(const QString& tipo) { return ug::EmitenteFornecedor(tipo); }

QString tiposFornecedorSql()
{
    QStringList out;
    for (const QString& t : ug::TiposOperacaoFornecedor())
        out << u'\'' + t + u'\'';
    return out.join(QStringLiteral(", "));
}

void ValidaMesAno(Field& f, const QString& text)
{
    const bool blank = QString(text).remove(u'/').remove(u'_').trimmed().isEmpty();
    // "03/24" becomes "01/03/24". A blank mask goes on unprefixed, since the added "01" would stop
    // ValidaData from seeing it as empty.
    ValidaData(f, blank ? text : QStringLiteral("01/") + text);
}

DataSet::ErrorEvent retryOnTakenCode(const QString& field, std::function<qint64(DataSet&)> next)
{
    return [field, next = std::move(next)](DataSet& d, const std::exception& e) {
        if (d.state() != DataSetState::Insert || !dynamic_cast<const KeyViolation*>(&e))
            return DataAction::Fail;
        Field& f = d.fieldByName(field);
        // If code 12 failed and next still gives 12, the retry uses 13; if next gives 15, it uses
        // 15. Each retry therefore moves forward.
        f.setValue(std::max<qint64>(next(d), f.asInteger() + 1));
        return DataAction::Retry;
    };
}

void ValidaData(Field& f, const QString& text)
{
    QString digits = text;
    // This stripped copy serves just the blank test; the date is parsed from the text with its
    // separators.
    digits.remove(u'/').remove(u'_');
    if (digits.trimmed().isEmpty()) {
        f.clear();
        return;
    }
    const auto d = ptbr::parseDate(text.trimmed(), QStringLiteral("dd/mm/yy"));
    if (!d)
        ug::MostraErro(QStringLiteral("Data informada inválida."));
    f.setValue(*d);
}

}  // namespace ctb::frame
