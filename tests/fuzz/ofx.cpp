// The bank statement reader (OFX 1 SGML, OFX 2 XML, OFC). A file it refuses is
// refused with the reader's own errors, naming a line the file has; a statement
// it reads, written again as OFX 2, reads back to the same lines.
//
// An input that starts with "LONGO" is a long statement instead: the next two
// bytes choose how many lines it has (1,001 to 3,041, so it is read in parts of
// 1,000) and where among them the rest of the input goes, in place of one line.
// A refusal then names a line at or after the fuzzed text (all before it is a
// good statement), and a statement read starts with the good lines before it.
#include "ExtratosOFX.h"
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

// The long statement of an input in that mode: its text, its good lines and
// where the fuzzed text starts.
struct Longo {
    QByteArray texto;
    QList<ctb::test::LinhaExtrato> boas;  // the lines before the fuzzed one
    int linhaFuzzed = 0;                   // the file's line the fuzzed text starts on
};

const QByteArray MarcaLongo = "LONGO";

Longo longo(const QByteArray& dados)
{
    const int n = 1001 + 8 * quint8(dados.at(MarcaLongo.size()));
    const int posicao = quint8(dados.at(MarcaLongo.size() + 1)) * n / 256;
    const QByteArray fuzzed = dados.mid(MarcaLongo.size() + 2);
    // Texts the lines point to: kept alive beside them.
    static QList<QByteArray> textos;
    textos.clear();
    textos.reserve(4 * n);
    QList<ctb::test::LinhaExtrato> linhas;
    for (int i = 0; i < n; ++i) {
        textos << "202403" + QByteArray::number(i % 28 + 1).rightJustified(2, '0')
               << QByteArray(i % 2 ? "-" : "") + QByteArray::number(i / 100 + 1) + '.'
                      + QByteArray::number(i % 100).rightJustified(2, '0')
               << "L" + QByteArray::number(i).rightJustified(5, '0') << "linha " + QByteArray::number(i);
        linhas.append({i % 2 ? "DEBIT" : "CREDIT", textos[4 * i].constData(), textos[4 * i + 1].constData(),
                       textos[4 * i + 2].constData(), "", textos[4 * i + 3].constData()});
    }
    Longo l;
    l.boas = linhas.mid(0, posicao);
    const QString inicio = ctb::test::inicioOFX1()
                           + QStringLiteral("<BANKMSGSRSV1><STMTTRNRS><TRNUID>1<STATUS><CODE>0<SEVERITY>INFO</STATUS>"
                                            "<STMTRS><CURDEF>BRL<BANKACCTFROM><BANKID>001<ACCTID>12345<ACCTTYPE>CHECKING"
                                            "</BANKACCTFROM>\r\n<BANKTRANLIST><DTSTART>20240301<DTEND>20240331\r\n")
                           + ctb::test::transacoesSgml(l.boas, "CHECKNUM");
    l.texto = inicio.toLatin1();
    l.linhaFuzzed = int(l.texto.count('\n')) + 1;
    l.texto += fuzzed;
    l.texto += ctb::test::transacoesSgml(linhas.mid(posicao + 1), "CHECKNUM").toLatin1();
    l.texto += "</BANKTRANLIST><LEDGERBAL><BALAMT>0<DTASOF>20240331</LEDGERBAL></STMTRS></STMTTRNRS>"
               "</BANKMSGSRSV1></OFX>\r\n";
    return l;
}

int lerLongo(const QByteArray& dados)
{
    const Longo l = longo(dados);
    const QString arquivo = ctb::fuzz::caminho(QStringLiteral("longo.ofx"));
    ctb::fuzz::gravar(arquivo, l.texto);
    const int linhas = int(l.texto.count('\n')) + 1;
    ug::TListaTransacaoBancaria lista;
    try {
        lista = ler(arquivo);
    } catch (const ug::ErroExtrato& e) {
        FUZZ_CHECK(e.Arquivo == arquivo, QStringLiteral("the refusal names another file: ") + e.what());
        FUZZ_CHECK(e.Linha == 0 || (e.Linha >= l.linhaFuzzed && e.Linha <= linhas),
                   QStringLiteral("the refusal names line %1, the fuzzed text being on %2 to %3: %4")
                       .arg(e.Linha)
                       .arg(l.linhaFuzzed)
                       .arg(linhas)
                       .arg(e.what()));
        return 0;
    } catch (const ug::ExtratoNaoBancario& e) {
        FUZZ_CHECK(e.Arquivo == arquivo, QStringLiteral("the refusal names another file: ") + e.what());
        return 0;
    }
    FUZZ_CHECK(lista.size() >= l.boas.size(),
               QStringLiteral("%1 lines read of the %2 before the fuzzed one").arg(lista.size()).arg(l.boas.size()));
    for (qsizetype i = 0; i < l.boas.size(); ++i) {
        const auto& boa = l.boas[i];
        const auto& lida = lista[i];
        FUZZ_CHECK(lida.FITID == QLatin1String(boa.fitid) && lida.Memo == QLatin1String(boa.memo)
                       && lida.Data.toString(QStringLiteral("yyyyMMdd")) == QLatin1String(boa.data)
                       && lida.Natureza == (boa.valor[0] == '-')
                       && lida.Valor == *ctb::Currency::parse(boa.valor + (boa.valor[0] == '-')),
                   QStringLiteral("line %1 before the fuzzed one reads otherwise: %2 %3").arg(i + 1).arg(lida.FITID, lida.Memo));
    }
    for (const auto& t : lista)
        FUZZ_CHECK(t.Data.isValid() && t.Valor >= ctb::Currency() && (t.Natureza == 0 || t.Natureza == 1),
                   "a line without a date, with a negative amount or another kind was kept");
    return 0;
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
    if (dados.startsWith(MarcaLongo) && dados.size() >= MarcaLongo.size() + 2)
        return lerLongo(dados);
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
