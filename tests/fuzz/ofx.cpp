// The bank statement reader (OFX 1 SGML, OFX 2 XML, OFC). A file it refuses is
// refused with the reader's own errors, naming a line the file has; a statement
// it reads, written again as OFX 2, reads back to the same lines.
#include "FuzzSupport.h"
#include "uOFXReader.h"

#include <QCoreApplication>

namespace {

ug::TListaTransacaoBancaria ler(const QString& arquivo, int* semData = nullptr)
{
    ug::TOFXReader leitor;
    leitor.ParseOFXFile(arquivo);
    ug::TListaTransacaoBancaria lista;
    leitor.PegaTransacoesBancarias(lista);
    if (semData)
        *semData = leitor.TransacoesSemData();
    return lista;
}

QString xml(const QString& t) { return t.toHtmlEscaped(); }

// Text XML 1.0 can carry: no control characters but tab and line breaks.
bool cabeEmXml(const QString& t)
{
    for (const QChar c : t)
        if ((c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || c.isSurrogate() || c.unicode() >= 0xFFFE)
            return false;
    return true;
}

QByteArray comoOFX2(const ug::TListaTransacaoBancaria& lista)
{
    QString s = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
        "<?OFX OFXHEADER=\"200\" VERSION=\"211\" SECURITY=\"NONE\" OLDFILEUID=\"NONE\" NEWFILEUID=\"NONE\"?>\n"
        "<OFX><SIGNONMSGSRSV1><SONRS><STATUS><CODE>0</CODE><SEVERITY>INFO</SEVERITY></STATUS>"
        "<DTSERVER>20240331</DTSERVER><LANGUAGE>POR</LANGUAGE></SONRS></SIGNONMSGSRSV1>\n"
        "<BANKMSGSRSV1><STMTTRNRS><TRNUID>1</TRNUID><STATUS><CODE>0</CODE><SEVERITY>INFO</SEVERITY></STATUS>"
        "<STMTRS><CURDEF>BRL</CURDEF><BANKACCTFROM><BANKID>001</BANKID><ACCTID>1</ACCTID>"
        "<ACCTTYPE>CHECKING</ACCTTYPE></BANKACCTFROM>\n<BANKTRANLIST><DTSTART>20240301</DTSTART>"
        "<DTEND>20240331</DTEND>\n");
    for (const auto& t : lista) {
        s += QStringLiteral("<STMTTRN><TRNTYPE>%1</TRNTYPE><DTPOSTED>%2</DTPOSTED><TRNAMT>%3%4</TRNAMT>")
                 .arg(t.Tipo.isEmpty() ? QStringLiteral("OTHER") : t.Tipo, t.Data.toString(QStringLiteral("yyyyMMdd")),
                      t.Natureza ? QStringLiteral("-") : QString(), QString::fromStdString(t.Valor.toString()));
        // OFX 2 requires the element, OFC does not: a line read without one is
        // written with it empty.
        s += QStringLiteral("<FITID>%1</FITID>").arg(xml(t.FITID));
        if (!t.NumeroCheque.isEmpty())
            s += QStringLiteral("<CHECKNUM>%1</CHECKNUM>").arg(xml(t.NumeroCheque));
        if (!t.Memo.isEmpty())
            s += QStringLiteral("<MEMO>%1</MEMO>").arg(xml(t.Memo));
        s += QStringLiteral("</STMTTRN>\n");
    }
    s += QStringLiteral("</BANKTRANLIST><LEDGERBAL><BALAMT>0</BALAMT><DTASOF>20240331</DTASOF></LEDGERBAL>"
                        "</STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\n");
    return s.toUtf8();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray dados = ctb::fuzz::bytes(data, size);
    const QString arquivo = ctb::fuzz::caminho(QStringLiteral("extrato.ofx"));
    ctb::fuzz::gravar(arquivo, dados);
    const int linhas = int(dados.count('\n')) + 1;

    ug::TListaTransacaoBancaria lista;
    try {
        lista = ler(arquivo);
    } catch (const ug::ErroExtrato& e) {
        FUZZ_CHECK(e.Arquivo == arquivo, QStringLiteral("the refusal names another file: ") + e.what());
        FUZZ_CHECK(e.Linha >= 0 && e.Linha <= linhas,
                   QStringLiteral("the refusal names line %1 of %2: %3").arg(e.Linha).arg(linhas).arg(e.what()));
        return 0;
    } catch (const ug::ExtratoNaoBancario& e) {
        FUZZ_CHECK(e.Arquivo == arquivo, QStringLiteral("the refusal names another file: ") + e.what());
        return 0;
    }

    bool reescrevivel = true;
    for (const auto& t : lista) {
        FUZZ_CHECK(t.Data.isValid(), "a line without a valid date was kept");
        FUZZ_CHECK(t.Valor >= ctb::Currency(), "a negative amount was kept (the sign is the kind)");
        FUZZ_CHECK(t.Natureza == 0 || t.Natureza == 1, "a kind other than credit or debit");
        reescrevivel = reescrevivel && cabeEmXml(t.FITID) && cabeEmXml(t.NumeroCheque) && cabeEmXml(t.Memo) &&
                       t.Data.year() >= 1900 && t.Data.year() <= 2100 && t.Valor > ctb::Currency();
    }
    if (!reescrevivel || lista.isEmpty())
        return 0;

    // The same lines, written as a plain OFX 2 statement, read back alike.
    const QString copia = ctb::fuzz::caminho(QStringLiteral("copia.ofx"));
    ctb::fuzz::gravar(copia, comoOFX2(lista));
    ug::TListaTransacaoBancaria relida;
    try {
        relida = ler(copia);
    } catch (const std::exception& e) {
        ctb::fuzz::falhou(__FILE__, __LINE__, QStringLiteral("the rewritten statement is refused: ") + e.what());
    }
    FUZZ_CHECK(relida.size() == lista.size(), QStringLiteral("%1 lines read back as %2").arg(lista.size()).arg(relida.size()));
    for (qsizetype i = 0; i < lista.size(); ++i) {
        const auto &a = lista[i], &b = relida[i];
        const QString tipo = a.Tipo.isEmpty() ? QStringLiteral("OTHER") : a.Tipo;
        FUZZ_CHECK(b.Tipo == tipo && b.Data == a.Data && b.Valor == a.Valor && b.Natureza == a.Natureza &&
                       b.FITID == a.FITID && b.NumeroCheque == a.NumeroCheque && b.Memo == a.Memo,
                   QStringLiteral("line %1 reads back otherwise: %2 %3 %4 [%5] as %6 %7 %8 [%9]")
                       .arg(i + 1)
                       .arg(a.Data.toString(Qt::ISODate), QString::fromStdString(a.Valor.toString()), a.FITID, a.Memo)
                       .arg(b.Data.toString(Qt::ISODate), QString::fromStdString(b.Valor.toString()), b.FITID, b.Memo));
    }
    return 0;
}
