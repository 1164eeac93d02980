// The fiscal-book conversion of one month as a user runs it: the conversion
// window searches March 2024 and converts every invoice in the mode given ("S"
// per CFOP item, "C" classic), the success message answered. Prints the lines
// written and the time the conversion took, measured inside; with --sql prints
// instead, from the book it wrote, each invoice's line inserts and item link
// updates with a commit after each invoice, as isql-fb runs them for comparison.
//
//   bench_conversao_cfop DATABASE S|C [--sql]
#include "Controls.h"
#include "InicioBench.h"
#include "Modal.h"
#include "Query.h"
#include "Statement.h"
#include "TavoCtb70.h"
#include "uLFConvJanela.h"

#include <QAbstractButton>
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>

using namespace ctb;

namespace {

// Only the closing message may show; anything else is kept and fails the run.
class Atendente : public ui::ModalObserver {
public:
    QString inesperado;
    void modalStarting(QDialog& dialog, const ui::Shown& shown) override
    {
        if (shown.text != QStringLiteral("Operação efetuada com sucesso!"))
            inesperado = shown.text;
        QTimer::singleShot(0, &dialog, [d = &dialog] { d->done(QDialog::Accepted); });
    }
};

// A value as an SQL literal.
QString literal(const db::Field& f)
{
    if (f.isNull())
        return QStringLiteral("null");
    switch (f.dataType()) {
    case db::FieldType::String:
    case db::FieldType::Memo: return u'\'' + f.value().asString().replace(u'\'', QStringLiteral("''")) + u'\'';
    case db::FieldType::Date: return f.asDate().toString(QStringLiteral("''yyyy-MM-dd''"));
    case db::FieldType::DateTime: return f.asDateTime().toString(QStringLiteral("''yyyy-MM-dd hh:mm:ss''"));
    case db::FieldType::Numeric:
    case db::FieldType::Float: return QString::fromStdString(f.asCurrency().toString());
    default: return QString::number(f.asInteger());
    }
}

// Each invoice's lines (every column they hold) and links, one commit per invoice.
void imprimirSQL(db::Connection& c)
{
    db::Query lf(c, QStringLiteral("lf"));
    lf.setSql(QStringLiteral("select * from ALFM2001 order by NUMERO_DOCUMENTO, SERIE, EMITENTE, OPERACAO, CODIGO"));
    QString anterior;
    for (lf.open(); !lf.eof(); lf.next()) {
        const QString nota = lf.fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).asString() + u'/'
                             + lf.fieldByName(QStringLiteral("EMITENTE")).asString();
        if (!anterior.isEmpty() && nota != anterior)
            std::printf("commit;\n");
        anterior = nota;
        QStringList colunas, valores;
        for (const db::Field* f : lf.fields())
            if (!f->isCalculated() && !f->isNull()) {
                colunas << f->fieldName();
                valores << literal(*f);
            }
        std::printf("insert into ALFM2001 (%s) values (%s);\n", qPrintable(colunas.join(u',')),
                    qPrintable(valores.join(u',')));
        db::Statement itens(c, QStringLiteral("select DOCUMENTO, SERIE, COD_CLI, COD_OP, MELOCAL, SEQUENCIA from "
                                              "ACEM14IT where FMCODIGO = :c order by SEQUENCIA"));
        itens.setParam(QStringLiteral("c"), lf.fieldByName(QStringLiteral("CODIGO")).value());
        itens.execute();
        QStringList sequencias;
        QString chave;
        while (itens.fetch()) {
            chave = QStringLiteral("DOCUMENTO = '%1' and SERIE = '%2' and COD_CLI = '%3' and COD_OP = '%4' and "
                                   "MELOCAL = '%5'")
                        .arg(itens.value(0).asString(), itens.value(1).asString(), itens.value(2).asString(),
                             itens.value(3).asString(), itens.value(4).asString());
            sequencias << itens.value(5).asString();
        }
        if (!sequencias.isEmpty())
            std::printf("update ACEM14IT set FMCODIGO = %s where %s and SEQUENCIA in (%s);\n",
                        qPrintable(lf.fieldByName(QStringLiteral("CODIGO")).asString()), qPrintable(chave),
                        qPrintable(sequencias.join(u',')));
    }
    std::printf("commit;\n");
}

}  // namespace

int main(int argc, char** argv)
{
    InicioBench inicio(argc, argv, 2, "DATABASE S|C [--sql]");
    const QString modo = QString::fromLatin1(argv[2]) == u"S" ? QStringLiteral("S") : QString();
    const bool sqlOnly = argc > 3 && QByteArray(argv[3]) == "--sql";
    ug::TdmGlobal& dm = inicio.dm();
    dm.GravarConfigEmpresa(QStringLiteral("LFOPERACAOITEM"), modo);
    dm.IBTransaction1().commitRetaining();

    Atendente atendente;
    ui::setModalObserver(&atendente);
    ::CriarDataCtb();
    ::ShowJanelaCtb("fmLFConversao");
    fiscal_conversion::TfmLFConversao& w = *fiscal_conversion::fmLFConversao;
    w.mdDataInicial->setDate(QDate(2024, 3, 1));
    w.mdDataFinal->setDate(QDate(2024, 3, 31));
    QElapsedTimer t;
    t.start();
    w.bbPesquisar->click();
    const qint64 pesquisa = t.nsecsElapsed();
    w.bbConverter->click();
    const qint64 total = t.nsecsElapsed();
    if (!atendente.inesperado.isEmpty()) {
        std::fprintf(stderr, "unexpected: %s\n", qPrintable(atendente.inesperado));
        return 1;
    }
    if (sqlOnly) {
        imprimirSQL(dm.Database1);
        return 0;
    }
    const qint64 linhas = dm.Database1.scalar(QStringLiteral("select count(*) from ALFM2001")).asInt();
    std::printf("%lld lines, search %.0f ms, conversion %.0f ms\n", static_cast<long long>(linhas), pesquisa / 1e6,
                (total - pesquisa) / 1e6);
    return linhas > 0 ? 0 : 1;
}
