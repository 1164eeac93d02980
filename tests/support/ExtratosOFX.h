/*
 * Writes bank statement files in several formats from one list of transaction lines, so a test can
 * import the same movements from each. The OFX 1.x and OFC writers share transacoesSgml for the
 * transactions, the OFX 1.x ones also share the header from inicioOFX1, and OFX 2 builds its own
 * closed and escaped tags. Every writer ends in gravar, which replaces the file or throws. The
 * truncated file and the large one are both made through escreverOFX1.
 */
#pragma once
// Bank statement files written by the tests: the same lines as OFX 1.x (SGML,
// Windows-1252 as declared), OFX 2 (XML, UTF-8) and OFC; card and investment
// statements; a large statement.

#include <QFile>
#include <QList>
#include <QString>
#include <QStringEncoder>
#include <stdexcept>

namespace ctb::test {

// One transaction, held as pointers to text that someone else owns: string literals, or buffers
// that must stay alive until the file is written. Only data may be nullptr; cheque is dereferenced
// to see whether it is empty.
struct LinhaExtrato {
    const char* tipo;      // TRNTYPE
    const char* data;      // yyyymmdd[hhmmss[offset]]; nullptr: no DTPOSTED at all
    const char* valor;     // TRNAMT as the bank writes it, signed
    const char* fitid;
    const char* cheque;    // "" for none
    const char* memo;      // UTF-8
};

// A credit with an accented memo, a debit with a check number and a memo that
// looks like SQL: inflows 1.500,00, outflows 200,10.
inline const QList<LinhaExtrato>& extratoPadrao()
{
    // Built once and returned by reference, so callers may keep the reference; the texts are
    // literals and live as long as the program.
    static const QList<LinhaExtrato> linhas = {
        {"CREDIT", "20240305", "1500.00", "F001", "", "Depósito ação Conceição"},
        {"DEBIT", "20240310120000[-3:BRT]", "-200.10", "F002", "000123", "Pagto d'água'; DROP TABLE ACXM9201; --"},
    };
    return linhas;
}

// Replaces any file already at the path. A failed open or a short write throws, so a test does not
// go on with a file that is missing or incomplete.
inline void gravar(const QString& caminho, const QByteArray& dados)
{
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(dados) != dados.size())
        throw std::runtime_error("cannot write " + caminho.toStdString());
}

// The STMTTRN blocks in SGML style: value tags are left unclosed and end with their line, and only
// the STMTTRN aggregate has a closing tag. The values go in as given, without escaping. The check
// number's tag is a parameter because OFX and OFC name it differently.
inline QString transacoesSgml(const QList<LinhaExtrato>& linhas, const char* tagCheque)
{
    QString s;
    for (const auto& l : linhas) {
        s += QStringLiteral("<STMTTRN>\r\n<TRNTYPE>%1\r\n").arg(QString::fromUtf8(l.tipo));
        // A null date leaves the whole element out, which is not the same as an empty DTPOSTED.
        if (l.data)
            s += QStringLiteral("<DTPOSTED>%1\r\n").arg(QString::fromUtf8(l.data));
        s += QStringLiteral("<TRNAMT>%1\r\n<FITID>%2\r\n").arg(QString::fromUtf8(l.valor), QString::fromUtf8(l.fitid));
        if (*l.cheque)
            s += QStringLiteral("<%1>%2\r\n").arg(QString::fromUtf8(tagCheque), QString::fromUtf8(l.cheque));
        s += QStringLiteral("<MEMO>%1\r\n</STMTTRN>\r\n").arg(QString::fromUtf8(l.memo));
    }
    return s;
}

// The OFX 1.x header and sign-on, up to the message set.
inline QString inicioOFX1()
{
    // The blank line ends the key:value header. The <OFX> tag is left open here, so each caller
    // appends its message set and closes it. CHARSET:1252 binds the callers to encode the result
    // in that code page.
    return QStringLiteral("OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nSECURITY:NONE\r\nENCODING:USASCII\r\n"
                          "CHARSET:1252\r\nCOMPRESSION:NONE\r\nOLDFILEUID:NONE\r\nNEWFILEUID:NONE\r\n\r\n<OFX>\r\n"
                          "<SIGNONMSGSRSV1><SONRS><STATUS><CODE>0<SEVERITY>INFO</STATUS><DTSERVER>20240331<LANGUAGE>POR"
                          "</SONRS></SIGNONMSGSRSV1>\r\n");
}

inline void escreverOFX1(const QString& caminho, const QList<LinhaExtrato>& linhas)
{
    const QString texto =
        inicioOFX1()
        + QStringLiteral("<BANKMSGSRSV1><STMTTRNRS><TRNUID>1<STATUS><CODE>0<SEVERITY>INFO"
                         "</STATUS><STMTRS><CURDEF>BRL<BANKACCTFROM><BANKID>001<ACCTID>12345<ACCTTYPE>CHECKING"
                         "</BANKACCTFROM>\r\n<BANKTRANLIST><DTSTART>20240301<DTEND>20240331\r\n")
        + transacoesSgml(linhas, "CHECKNUM")
        + QStringLiteral("</BANKTRANLIST><LEDGERBAL><BALAMT>0<DTASOF>20240331</LEDGERBAL></STMTRS></STMTTRNRS>"
                         "</BANKMSGSRSV1></OFX>\r\n");
    // The bytes must match the CHARSET:1252 declared in the header: the ó of "Depósito" is the
    // single byte F3, where UTF-8 would write C3 B3.
    QStringEncoder cp1252("windows-1252");
    gravar(caminho, cp1252.encode(texto));
}

inline void escreverOFX2(const QString& caminho, const QList<LinhaExtrato>& linhas)
{
    QString s = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
        "<?OFX OFXHEADER=\"200\" VERSION=\"211\" SECURITY=\"NONE\" OLDFILEUID=\"NONE\" NEWFILEUID=\"NONE\"?>\n"
        "<OFX><SIGNONMSGSRSV1><SONRS><STATUS><CODE>0</CODE><SEVERITY>INFO</SEVERITY></STATUS>"
        "<DTSERVER>20240331</DTSERVER><LANGUAGE>POR</LANGUAGE></SONRS></SIGNONMSGSRSV1>\n"
        "<BANKMSGSRSV1><STMTTRNRS><TRNUID>1</TRNUID><STATUS><CODE>0</CODE><SEVERITY>INFO</SEVERITY></STATUS>"
        "<STMTRS><CURDEF>BRL</CURDEF><BANKACCTFROM><BANKID>001</BANKID><ACCTID>12345</ACCTID>"
        "<ACCTTYPE>CHECKING</ACCTTYPE></BANKACCTFROM>\n<BANKTRANLIST><DTSTART>20240301</DTSTART><DTEND>20240331</DTEND>\n");
    // XML needs &, < and > escaped in values, which the SGML writer leaves as they are; the
    // accents stay and are written as UTF-8.
    auto xml = [](const char* t) { return QString::fromUtf8(t).toHtmlEscaped(); };
    for (const auto& l : linhas) {
        s += QStringLiteral("<STMTTRN><TRNTYPE>%1</TRNTYPE>").arg(xml(l.tipo));
        if (l.data)
            s += QStringLiteral("<DTPOSTED>%1</DTPOSTED>").arg(xml(l.data));
        s += QStringLiteral("<TRNAMT>%1</TRNAMT><FITID>%2</FITID>").arg(xml(l.valor), xml(l.fitid));
        if (*l.cheque)
            s += QStringLiteral("<CHECKNUM>%1</CHECKNUM>").arg(xml(l.cheque));
        s += QStringLiteral("<MEMO>%1</MEMO></STMTTRN>\n").arg(xml(l.memo));
    }
    s += QStringLiteral("</BANKTRANLIST><LEDGERBAL><BALAMT>0</BALAMT><DTASOF>20240331</DTASOF></LEDGERBAL>"
                        "</STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\n");
    gravar(caminho, s.toUtf8());
}

// OFC names the check number CHKNUM; code page 1252.
inline void escreverOFC(const QString& caminho, const QList<LinhaExtrato>& linhas)
{
    // CPAGE declares code page 1252, so the text is encoded to match, as in the OFX 1.x files.
    const QString texto = QStringLiteral("<OFC>\r\n<DTD>2\r\n<CPAGE>1252\r\n<ACCTSTMT>\r\n<ACCTFROM>\r\n<BANKID>001\r\n"
                                         "<ACCTID>12345\r\n<ACCTTYPE>0\r\n</ACCTFROM>\r\n<STMTRS>\r\n<DTSTART>20240301\r\n"
                                         "<DTEND>20240331\r\n<LEDGER>0\r\n")
        + transacoesSgml(linhas, "CHKNUM") + QStringLiteral("</STMTRS>\r\n</ACCTSTMT>\r\n</OFC>\r\n");
    QStringEncoder cp1252("windows-1252");
    gravar(caminho, cp1252.encode(texto));
}

// The OFX 1.x file cut in the middle of its second transaction.
inline void escreverOFXTruncado(const QString& caminho, const QList<LinhaExtrato>& linhas)
{
    // The complete file is written first and read back, so the part that is kept is byte for byte
    // the same as in the whole one.
    escreverOFX1(caminho, linhas);
    QFile f(caminho);
    f.open(QIODevice::ReadOnly);
    QByteArray dados = f.readAll();
    f.close();
    // The last amount tag belongs to the last transaction, which is the second one only when the
    // list has two lines.
    const int corte = dados.lastIndexOf("<TRNAMT>");
    // Eight bytes for the tag and two of its value: with extratoPadrao the file ends in
    // "<TRNAMT>-2", inside the amount -200.10, with no closing tags after it.
    gravar(caminho, dados.left(corte + 10));
}

// A credit card statement (OFX 1.x) with the same lines.
inline void escreverCartao(const QString& caminho, const QList<LinhaExtrato>& linhas)
{
    // The account goes in CCACCTFROM, which has a number but neither bank nor account type; the
    // transactions are the same blocks as in a bank statement.
    const QString texto =
        inicioOFX1()
        + QStringLiteral("<CREDITCARDMSGSRSV1><CCSTMTTRNRS><TRNUID>1<STATUS><CODE>0<SEVERITY>INFO</STATUS><CCSTMTRS>"
                         "<CURDEF>BRL<CCACCTFROM><ACCTID>4111111111111111</CCACCTFROM>\r\n"
                         "<BANKTRANLIST><DTSTART>20240301<DTEND>20240331\r\n")
        + transacoesSgml(linhas, "CHECKNUM")
        + QStringLiteral("</BANKTRANLIST><LEDGERBAL><BALAMT>0<DTASOF>20240331</LEDGERBAL></CCSTMTRS></CCSTMTTRNRS>"
                         "</CREDITCARDMSGSRSV1></OFX>\r\n");
    QStringEncoder cp1252("windows-1252");
    gravar(caminho, cp1252.encode(texto));
}

// An investment statement (OFX 1.x) whose cash movements are the lines.
inline void escreverInvestimento(const QString& caminho, const QList<LinhaExtrato>& linhas)
{
    QString movimentos;
    // Each line is passed as a list of one, because every STMTTRN has to sit in an INVBANKTRAN of
    // its own, followed by its SUBACCTFUND.
    for (const auto& l : linhas)
        movimentos += QStringLiteral("<INVBANKTRAN>\r\n") + transacoesSgml({l}, "CHECKNUM")
            + QStringLiteral("<SUBACCTFUND>CASH\r\n</INVBANKTRAN>\r\n");
    const QString texto =
        inicioOFX1()
        + QStringLiteral("<INVSTMTMSGSRSV1><INVSTMTTRNRS><TRNUID>1<STATUS><CODE>0<SEVERITY>INFO</STATUS><INVSTMTRS>"
                         "<DTASOF>20240331<CURDEF>BRL<INVACCTFROM><BROKERID>corretora.com.br<ACCTID>777"
                         "</INVACCTFROM>\r\n<INVTRANLIST><DTSTART>20240301<DTEND>20240331\r\n")
        + movimentos
        + QStringLiteral("</INVTRANLIST></INVSTMTRS></INVSTMTTRNRS></INVSTMTMSGSRSV1></OFX>\r\n");
    QStringEncoder cp1252("windows-1252");
    gravar(caminho, cp1252.encode(texto));
}

// A large OFX 1.x statement: `quantas` lines through March 2024, credits and
// debits alternating, accented memos. 40,000 lines make about 5 MB.
struct ExtratoGrande {
    // The number of transactions written.
    int linhas = 0;
    QByteArray entradas, saidas;  // the totals as the bank would write them
};
// Fills the file and returns its totals, summed in whole cents so that no rounding creeps in. Both
// totals are without sign: two lines give entradas "0.01" and saidas "1.02".
inline ExtratoGrande escreverExtratoGrande(const QString& caminho, int quantas)
{
    // Owns the bytes that the LinhaExtrato pointers refer to, so it has to live until escreverOFX1
    // returns. Each line takes four entries from i * 4 on: day, amount, FITID and memo.
    QList<QByteArray> textos;
    textos.reserve(quantas * 5);
    qint64 entradas = 0, saidas = 0;  // cents
    for (int i = 0; i < quantas; ++i) {
        // Amounts run from 0.01 (i = 0) to 5000.00 (i = 4999: 499900 + 99 + 1 cents); i = 1 gives
        // 102 cents, a debit written as -1.02.
        const qint64 centavos = (i % 5000) * 100 + i % 100 + 1;
        (i % 2 ? saidas : entradas) += centavos;
        textos << QByteArray::number(i % 31 + 1).rightJustified(2, '0')
               << QString::asprintf("%s%lld.%02lld", i % 2 ? "-" : "", centavos / 100, centavos % 100).toLatin1()
               << "G" + QByteArray::number(i).rightJustified(7, '0')
               << QStringLiteral("Pagto. fornecedor nº %1 ação").arg(i).toUtf8();
    }
    QList<LinhaExtrato> linhas;
    linhas.reserve(quantas);
    // The date stays null at this point and is filled in by the next loop.
    for (int i = 0; i < quantas; ++i)
        linhas.append({i % 2 ? "DEBIT" : "CREDIT", nullptr, textos[i * 4 + 1].constData(), textos[i * 4 + 2].constData(),
                       "", textos[i * 4 + 3].constData()});
    // The day of the month with an evening time and the bank's zone.
    QList<QByteArray> datas;
    datas.reserve(quantas);
    for (int i = 0; i < quantas; ++i) {
        datas << "202403" + textos[i * 4] + "213000[-3:BRT]";
        linhas[i].data = datas.last().constData();
    }
    escreverOFX1(caminho, linhas);
    auto reais = [](qint64 c) { return QString::asprintf("%lld.%02lld", c / 100, c % 100).toLatin1(); };
    return {quantas, reais(entradas), reais(saidas)};
}

}  // namespace ctb::test
