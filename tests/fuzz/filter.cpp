// The filter language of the memory tables. A text it refuses is refused with
// "Filtro inválido" and leaves the filter in force; a text it takes shows some
// rows, and "not (text)" shows exactly the others.
#include "ClientDataSet.h"
#include "FuzzSupport.h"

#include <QCoreApplication>

using namespace ctb;
using namespace ctb::db;

namespace {

// Statement-like rows of every type the language compares, one of them all null.
ClientDataSet& linhas()
{
    static ClientDataSet* cds = [] {
        auto* c = new ClientDataSet(QStringLiteral("cdsFuzz"));
        c->addField(QStringLiteral("PCCODIGO"), FieldType::Integer);
        c->addField(QStringLiteral("PCORDENACAO"), FieldType::String, 20);
        c->addField(QStringLiteral("DESCRICAO"), FieldType::String, 60);
        c->addField(QStringLiteral("VALOR"), FieldType::Numeric, 0, 4);
        c->addField(QStringLiteral("DATA"), FieldType::Date);
        c->addField(QStringLiteral("HORA"), FieldType::Time);
        c->addField(QStringLiteral("MOMENTO"), FieldType::DateTime);
        c->addField(QStringLiteral("TAXA"), FieldType::Float);
        c->addField(QStringLiteral("PRINT"), FieldType::Boolean);
        c->createDataSet();
        struct L {
            int codigo;
            const char *ordem, *descricao, *valor;
            QDate data;
            bool print;
        } dados[] = {
            {1, "1", "Ativo", "0", QDate(2024, 1, 31), true},
            {2, "11", "Circulante", "150.5", QDate(2024, 2, 29), true},
            {3, "111", "caixa", "-20", QDate(2024, 3, 1), false},
            {4, "2", "Passivo", nullptr, QDate(), true},
            {5, "21", "Fornecedor O'Brien", "1000", QDate(2024, 3, 15), false},
        };
        for (const auto& l : dados) {
            c->append();
            c->fieldByName(QStringLiteral("PCCODIGO")).setValue(l.codigo);
            c->fieldByName(QStringLiteral("PCORDENACAO")).setValue(QString::fromUtf8(l.ordem));
            c->fieldByName(QStringLiteral("DESCRICAO")).setValue(QString::fromUtf8(l.descricao));
            c->fieldByName(QStringLiteral("VALOR")).setValue(l.valor ? Value(*Scaled::parse(l.valor)) : Value());
            c->fieldByName(QStringLiteral("DATA")).setValue(l.data);
            c->fieldByName(QStringLiteral("HORA")).setValue(QTime(l.codigo * 3, 15));
            c->fieldByName(QStringLiteral("MOMENTO")).setValue(QDateTime(l.data, QTime(l.codigo, 0)));
            c->fieldByName(QStringLiteral("TAXA")).setValue(l.codigo / 4.0);
            c->fieldByName(QStringLiteral("PRINT")).setValue(l.print);
            c->post();
        }
        c->append();
        c->post();
        return c;
    }();
    return *cds;
}

const QString EmVigor = QStringLiteral("PCCODIGO > 3");

// The rows the filter shows, by code (0 for the null row); nullopt when refused.
std::optional<QList<int>> visiveis(ClientDataSet& cds, const QString& filtro)
{
    try {
        cds.setFilter(filtro);
    } catch (const DataSetError& e) {
        FUZZ_CHECK(e.text().startsWith(QStringLiteral("Filtro inválido: ")), "refused without naming the filter: " + e.text());
        FUZZ_CHECK(cds.filter() == EmVigor, "a refused filter replaced the one in force");
        return std::nullopt;
    }
    QList<int> codigos;
    for (cds.first(); !cds.eof(); cds.next())
        codigos << int(cds.fieldByName(QStringLiteral("PCCODIGO")).asInteger());
    FUZZ_CHECK(cds.recordCount() == codigos.size(), "the count is not the rows shown");
    cds.setFilter(EmVigor);
    return codigos;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    ClientDataSet& cds = linhas();
    cds.setFilter(EmVigor);
    cds.setFiltered(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ClientDataSet& cds = linhas();
    const QString filtro = QString::fromUtf8(ctb::fuzz::bytes(data, size));
    const auto sim = visiveis(cds, filtro);
    if (!sim || filtro.trimmed().isEmpty())  // no text: no filter, every row
        return 0;
    // One level more of nesting: refused only for its depth.
    const QString negado = QStringLiteral("not (") + filtro + u')';
    QList<int> nao;
    try {
        cds.setFilter(negado);
        cds.setFilter(EmVigor);
    } catch (const DataSetError& e) {
        FUZZ_CHECK(e.text().contains(QStringLiteral("níveis")), "the negation of an accepted filter is refused: " + e.text());
        return 0;
    }
    nao = *visiveis(cds, negado);
    QList<int> todos = *sim + nao;
    std::sort(todos.begin(), todos.end());
    FUZZ_CHECK(todos == (QList<int>{0, 1, 2, 3, 4, 5}), "a filter and its negation do not share the rows out");
    return 0;
}
