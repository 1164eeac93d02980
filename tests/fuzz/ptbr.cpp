// pt-BR numbers, amounts, dates and times, and the typed values of fields that
// parse through them. What a parser accepts, formatted back, parses to the same
// value; a field given text it takes gives back text that sets the same value.
// Patterns from the input only have to format without fault.
#include "ClientDataSet.h"
#include "FuzzSupport.h"
#include "PtBr.h"

#include <QCoreApplication>

using namespace ctb;
using namespace ctb::db;

namespace {

QString texto(const Scaled& v) { return QString::fromStdString(v.toString()); }

void numeros(const QString& t)
{
    if (const auto v = ptbr::parseNumber(t)) {
        const QString padrao = QStringLiteral("###,###,##0") +
                               (v->scale() ? u'.' + QString(v->scale(), u'0') : QString());
        const QString escrito = ptbr::formatNumber(*v, padrao);
        const auto de_novo = ptbr::parseNumber(escrito);
        FUZZ_CHECK(de_novo && *de_novo == *v,
                   QStringLiteral("number %1 written \"%2\" reads back as %3")
                       .arg(texto(*v), escrito, de_novo ? texto(*de_novo) : QStringLiteral("nothing")));
    }
    if (const auto c = ptbr::parseCurrency(t)) {
        const QString escrito = ptbr::formatNumber(*c, QStringLiteral("###,###,##0.0000"));
        const auto de_novo = ptbr::parseCurrency(escrito);
        FUZZ_CHECK(de_novo && *de_novo == *c,
                   QStringLiteral("amount %1 written \"%2\" reads back otherwise")
                       .arg(QString::fromStdString(c->toString()), escrito));
    }
}

void datas(const QString& t)
{
    for (const char* p : {"dd/mm/yyyy", "dd/mm/yy", "mm/yy", "mm/yyyy", "yyyymmdd"}) {
        const QString padrao = QString::fromLatin1(p);
        const auto d = ptbr::parseDate(t, padrao);
        if (!d)
            continue;
        FUZZ_CHECK(d->isValid(), "an invalid date accepted under " + padrao);
        const QString escrito = ptbr::formatDate(*d, padrao);
        const auto de_novo = ptbr::parseDate(escrito, padrao);
        // A four-digit year typed under a two-digit pattern is kept, and written
        // with two: it reads back in the hundred years of expandYear.
        const bool seculo = !padrao.contains(QStringLiteral("yyyy")) && d->year() != ptbr::expandYear(d->year() % 100);
        const QDate esperada = seculo ? QDate(ptbr::expandYear(d->year() % 100), d->month(), d->day()) : *d;
        if (seculo && !esperada.isValid())  // 29 February of another century
            continue;
        FUZZ_CHECK(de_novo && *de_novo == esperada,
                   QStringLiteral("date %1 written \"%2\" under %3 reads back otherwise")
                       .arg(d->toString(Qt::ISODate), escrito, padrao));
    }
    if (const auto h = ptbr::parseTime(t)) {
        FUZZ_CHECK(h->isValid(), "an invalid time accepted");
        const QString escrito = ptbr::formatTime(*h, QStringLiteral("hh:nn:ss"));
        FUZZ_CHECK(ptbr::parseTime(escrito) == h, QStringLiteral("time written \"%1\" reads back otherwise").arg(escrito));
    }
}

void padroes(const QString& t)
{
    ptbr::formatNumber(*Scaled::parse("-1234567.891"), t);
    ptbr::formatNumber(Currency::fromRaw(123456789), t);
    ptbr::formatNumber(std::int64_t(-42), t);
    ptbr::formatNumber(0.125, t);
    ptbr::formatDateTime(QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58)), t);
    ptbr::spreadsheetNumberFormat(t, t);
    ptbr::spreadsheetDateFormat(t, t);
}

ClientDataSet& campos()
{
    static ClientDataSet* cds = [] {
        auto* c = new ClientDataSet(QStringLiteral("cdsFuzz"));
        c->addField(QStringLiteral("SMALL"), FieldType::SmallInt);
        c->addField(QStringLiteral("INTEIRO"), FieldType::Integer);
        c->addField(QStringLiteral("GRANDE"), FieldType::LargeInt);
        c->addField(QStringLiteral("VALOR"), FieldType::Numeric, 18, 2);
        c->addField(QStringLiteral("TAXA"), FieldType::Numeric, 18, 4);
        c->addField(QStringLiteral("FLUTUANTE"), FieldType::Float);
        c->addField(QStringLiteral("DATA"), FieldType::Date);
        c->addField(QStringLiteral("HORA"), FieldType::Time);
        c->addField(QStringLiteral("MOMENTO"), FieldType::DateTime);
        c->addField(QStringLiteral("FLAG"), FieldType::Boolean);
        c->createDataSet();
        c->append();
        return c;
    }();
    return *cds;
}

void tipados(const QString& t)
{
    ClientDataSet& cds = campos();
    for (int i = 0; i < cds.fieldCount(); ++i) {
        Field& f = cds.field(i);
        try {
            f.setText(t);
        } catch (const DataSetError&) {
            continue;
        }
        const Value v = f.value();
        const QString escrito = f.asString();
        try {
            f.setText(escrito);
        } catch (const DataSetError& e) {
            ctb::fuzz::falhou(__FILE__, __LINE__,
                              QStringLiteral("%1 refuses its own text \"%2\": %3").arg(f.fieldName(), escrito, e.text()));
        }
        // A binary float keeps the digits its text shows, not every bit.
        FUZZ_CHECK(f.dataType() == FieldType::Float ? f.asString() == escrito : f.value() == v,
                   QStringLiteral("%1 set from \"%2\" gives \"%3\", which sets another value")
                       .arg(f.fieldName(), t, escrito));
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    campos();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString t = QString::fromUtf8(ctb::fuzz::bytes(data, size));
    numeros(t);
    datas(t);
    padroes(t.left(200));
    tipados(t);
    return 0;
}
