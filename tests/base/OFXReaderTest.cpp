// The bank statement reader over the three formats, the statement's own dates,
// statements that are not of a bank account, lines without a date, broken files
// and a large statement.
#include "ExtratosOFX.h"
#include "SanitizerBuild.h"
#include "uOFXReader.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <optional>

namespace {

// The machine's time zone for the length of a test.
class FusoDaMaquina {
public:
    // The old value is copied into a string before setenv runs, since the pointer from getenv may
    // not outlive the change. tzset makes the C library take up the new zone at once.
    explicit FusoDaMaquina(const char* tz)
    {
        if (const char* atual = std::getenv("TZ"))
            m_anterior = atual;
        ::setenv("TZ", tz, 1);
        ::tzset();
    }
    // A machine that had no TZ gets none back: an empty TZ would not mean the same as a missing
    // one, which leaves the system's own zone in force.
    ~FusoDaMaquina()
    {
        if (m_anterior)
            ::setenv("TZ", m_anterior->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    // Empty when TZ was not set at all.
    std::optional<std::string> m_anterior;
};

// Does a whole read with a fresh reader: parse, then collect the lines, and on request the count
// of those left out for want of a date. Errors from the parse pass through to the caller.
ug::TListaTransacaoBancaria ler(const QString& caminho, int* semData = nullptr)
{
    ug::TOFXReader leitor;
    leitor.ParseOFXFile(caminho);
    ug::TListaTransacaoBancaria lista;
    leitor.PegaTransacoesBancarias(lista);
    if (semData)
        *semData = leitor.TransacoesSemData();
    return lista;
}

// The text the reader raised for `caminho`; nullopt when it read the file.
std::optional<QString> erro(const QString& caminho)
{
    try {
        ler(caminho);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return std::nullopt;
}

// The 1-based line of the first occurrence of `trecho` in the file.
int linhaDe(const QString& caminho, const QByteArray& trecho)
{
    // Counts line feeds only, so files with CRLF endings give the same numbers. The text must
    // occur in the file, and if it occurs more than once the first place counts.
    QFile f(caminho);
    f.open(QIODevice::ReadOnly);
    const QByteArray dados = f.readAll();
    return int(dados.left(dados.indexOf(trecho)).count('\n')) + 1;
}

using Escritor = void (*)(const QString&, const QList<ctb::test::LinhaExtrato>&);

// One row for each format: the same lines go through a different writer and must come back alike,
// except where leCheque says the number is missing.
struct Formato {
    const char* nome;
    const char* arquivo;
    Escritor escrever;
    bool leCheque;   // libofx reads no check number from OFC files
};

}  // namespace

// Each file is read twice, the second time with a byte order mark in front, and both readings must
// agree.
TEST(TOFXReader, ReadsEachFormatToTheCentWithKindFromTheSign)
{
    const Formato formatos[] = {
        {"OFX 1.x", "extrato.ofx", ctb::test::escreverOFX1, true},
        {"OFX 2", "extrato2.ofx", ctb::test::escreverOFX2, true},
        {"OFC", "extrato.ofc", ctb::test::escreverOFC, false},
    };
    QTemporaryDir dir;
    for (const auto& f : formatos) {
        SCOPED_TRACE(f.nome);
        const QString caminho = dir.filePath(QString::fromLatin1(f.arquivo));
        f.escrever(caminho, ctb::test::extratoPadrao());
        ug::TOFXReader leitor;
        leitor.ParseOFXFile(caminho);
        ug::TListaTransacaoBancaria lista;
        leitor.PegaTransacoesBancarias(lista);
        ASSERT_EQ(lista.size(), 2);

        EXPECT_EQ(lista[0].Tipo, "CREDIT");
        EXPECT_EQ(lista[0].Natureza, 0);
        // Raw amounts count ten-thousandths, so 15000000 is 1.500,00.
        EXPECT_EQ(lista[0].Valor, ctb::Currency::fromRaw(15000000));
        EXPECT_EQ(lista[0].Data, QDate(2024, 3, 5));
        EXPECT_EQ(lista[0].FITID, "F001");
        EXPECT_EQ(lista[0].NumeroCheque, "");
        EXPECT_EQ(lista[0].Memo, QString::fromUtf8("Depósito ação Conceição"));

        EXPECT_EQ(lista[1].Tipo, "DEBIT");
        // The sign of the amount ends up here, 0 for a credit and 1 for a debit, and Valor itself
        // is positive.
        EXPECT_EQ(lista[1].Natureza, 1);
        EXPECT_EQ(lista[1].Valor, ctb::Currency::fromRaw(2001000));   // 200,10, positive
        EXPECT_EQ(lista[1].Data, QDate(2024, 3, 10));
        EXPECT_EQ(lista[1].FITID, "F002");
        EXPECT_EQ(lista[1].NumeroCheque, f.leCheque ? "000123" : "");
        // Apostrophes, semicolons and SQL words in a memo are plain text and must come back
        // character for character.
        EXPECT_EQ(lista[1].Memo, QString::fromUtf8("Pagto d'água'; DROP TABLE ACXM9201; --"));

        // Saved with a UTF-8 mark in front, as some editors save it: the same statement.
        QFile arquivo(caminho);
        ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
        const QByteArray bytes = arquivo.readAll();
        arquivo.close();
        ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate));
        arquivo.write("\xEF\xBB\xBF" + bytes);
        arquivo.close();
        // A new reader, so that nothing left from the first reading can pass for the second.
        ug::TOFXReader marcado;
        marcado.ParseOFXFile(caminho);
        ug::TListaTransacaoBancaria relida;
        marcado.PegaTransacoesBancarias(relida);
        ASSERT_EQ(relida.size(), 2);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(relida[i].Valor, lista[i].Valor);
            EXPECT_EQ(relida[i].Data, lista[i].Data);
            EXPECT_EQ(relida[i].FITID, lista[i].FITID);
            EXPECT_EQ(relida[i].Memo, lista[i].Memo);
        }
    }
}

// The library hands amounts over in floating point, where 0.29 is only approximate. Cutting off
// the decimals could lose a cent, so the reader rounds: 0.29 must give raw 2900, 1234567.89 raw
// 12345678900, and 0.005 a full cent, raw 100.
TEST(TOFXReader, RoundsTheLibrarysFloatOnceToTheCent)
{
    // 0.1 + 0.2 style values: the float nearest 1234567.89 or 0.29 is not exact.
    const ctb::test::LinhaExtrato linhas[] = {
        {"DEBIT", "20240301", "-0.29", "A", "", "a"},
        {"CREDIT", "20240301", "1234567.89", "B", "", "b"},
        {"CREDIT", "20240301", "0.005", "C", "", "c"},
    };
    QTemporaryDir dir;
    ctb::test::escreverOFX1(dir.filePath("r.ofx"), QList<ctb::test::LinhaExtrato>(std::begin(linhas), std::end(linhas)));
    ug::TOFXReader leitor;
    leitor.ParseOFXFile(dir.filePath("r.ofx"));
    ug::TListaTransacaoBancaria lista;
    leitor.PegaTransacoesBancarias(lista);
    ASSERT_EQ(lista.size(), 3);
    EXPECT_EQ(lista[0].Valor, ctb::Currency::fromRaw(2900));
    EXPECT_EQ(lista[1].Valor, ctb::Currency::fromRaw(12345678900));
    EXPECT_EQ(lista[2].Valor, ctb::Currency::fromRaw(100));
}

// An amount too large for the money type must stop the reading with the line it stands on, not
// wrap round to some other figure. The third case, just below 900 billion, must still come out
// exact to the cent.
TEST(TOFXReader, AnAmountPastWhatMoneyHoldsIsRefusedNamingItsLine)
{
    struct Caso {
        const char* valor;
        const char* lido;  // nullptr: refused
    } casos[] = {
        {"1e30", nullptr},
        {"-1000000000000000.00", nullptr},
        {"899999999999.99", "899999999999.99"},
    };
    QTemporaryDir dir;
    const Escritor escritores[] = {ctb::test::escreverOFX1, ctb::test::escreverOFX2, ctb::test::escreverOFC};
    for (const auto& c : casos) {
        for (Escritor escrever : escritores) {
            SCOPED_TRACE(c.valor);
            const QString caminho = dir.filePath("valor.ofx");
            // The first line is good and only the second carries the case's amount, so the error
            // must point at the second. Every format is written under the same .ofx name, which
            // means the reader has to tell them apart by content.
            escrever(caminho, {{"CREDIT", "20240305", "10.00", "A", "", "a"}, {"DEBIT", "20240306", c.valor, "B", "", "b"}});
            if (c.lido) {
                const auto lista = ler(caminho);
                ASSERT_EQ(lista.size(), 2);
                EXPECT_EQ(lista[1].Valor, *ctb::Currency::parse(c.lido));
                continue;
            }
            const auto texto = erro(caminho);
            ASSERT_TRUE(texto);
            // The amount's text is searched for in the file to get the expected line, which works
            // because it is written there once.
            EXPECT_TRUE(texto->startsWith(QStringLiteral("Arquivo %1, linha %2: valor fora dos limites")
                                              .arg(caminho)
                                              .arg(linhaDe(caminho, QByteArray(c.valor)))))
                << texto->toStdString();
        }
    }
}

TEST(TOFXReader, DatesAreTheStatementsOwnWhateverTheMachinesZone)
{
    // A late-evening line in the bank's zone is still that day, and so is one
    // without a zone: the date is read as written.
    struct Caso {
        const char* dtposted;
        QDate data;
    };
    // Converted to UTC, 23:00 at -3 on the 11th would be 02:00 on the 12th, 00:30 at +9 would fall
    // back to the 10th, and the last case would slip into the next year. The reader must keep the
    // day as written.
    const Caso casos[] = {
        {"20240311230000[-3:BRT]", QDate(2024, 3, 11)},
        {"20240311233000.000[-3:BRT]", QDate(2024, 3, 11)},
        {"20240311233000", QDate(2024, 3, 11)},
        {"20240311003000[+9:JST]", QDate(2024, 3, 11)},
        {"20240311", QDate(2024, 3, 11)},
        {"20241231233000[-3:BRT]", QDate(2024, 12, 31)},
    };
    QList<ctb::test::LinhaExtrato> linhas;
    // The lines share one FITID, and the count checked below shows that the reader does not merge
    // them.
    for (const auto& c : casos)
        linhas.append({"DEBIT", c.dtposted, "-1.00", "F", "", "noite"});
    QTemporaryDir dir;
    const Escritor escritores[] = {ctb::test::escreverOFX1, ctb::test::escreverOFX2, ctb::test::escreverOFC};
    // New York is on summer time in March and not in December.
    for (const char* tz : {"UTC", "America/Sao_Paulo", "Asia/Tokyo", "America/New_York"}) {
        // Lives for one turn of the loop, so the machine's zone also comes back when an ASSERT
        // leaves the test early.
        FusoDaMaquina fuso(tz);
        for (Escritor escrever : escritores) {
            const QString caminho = dir.filePath("noite.ofx");
            escrever(caminho, linhas);
            const auto lista = ler(caminho);
            ASSERT_EQ(lista.size(), int(std::size(casos)));
            for (int i = 0; i < lista.size(); ++i)
                EXPECT_EQ(lista[i].Data, casos[i].data) << tz << " " << casos[i].dtposted;
        }
    }
}

// These files are well formed but do not describe a bank account, so they get an exception type of
// their own, whose text names the file and the kind of statement.
TEST(TOFXReader, CardAndInvestmentStatementsAreRefusedNamingTheFile)
{
    struct Caso {
        const char* arquivo;
        Escritor escrever;
        const char* tipo;
    };
    const Caso casos[] = {
        {"cartao.ofx", ctb::test::escreverCartao, "cartão de crédito"},
        {"investimentos.ofx", ctb::test::escreverInvestimento, "investimentos"},
    };
    QTemporaryDir dir;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.arquivo);
        const QString caminho = dir.filePath(QString::fromLatin1(c.arquivo));
        c.escrever(caminho, ctb::test::extratoPadrao());
        // Declared outside the try, so that it can still be asked for its lines after the refusal;
        // it must hold none.
        ug::TOFXReader leitor;
        try {
            leitor.ParseOFXFile(caminho);
            ADD_FAILURE() << "read as a bank statement";
        } catch (const ug::ExtratoNaoBancario& e) {
            const QString texto = QString::fromUtf8(e.what());
            EXPECT_TRUE(texto.contains(caminho)) << e.what();
            EXPECT_TRUE(texto.contains(QString::fromUtf8(c.tipo))) << e.what();
        }
        ug::TListaTransacaoBancaria lista;
        leitor.PegaTransacoesBancarias(lista);
        EXPECT_TRUE(lista.isEmpty());
    }
}

// Four ways of having no usable date: a missing tag, an empty one, a year alone and a thirteenth
// month. Such a line is dropped without failing the file, and the count lets the caller tell the
// user that 4 of the 6 are missing.
TEST(TOFXReader, LinesWithoutADateAreLeftOutAndCounted)
{
    const QList<ctb::test::LinhaExtrato> linhas = {
        {"CREDIT", "20240305", "10.00", "A", "", "com data"},
        {"DEBIT", nullptr, "-20.00", "B", "", "sem DTPOSTED"},
        {"DEBIT", "", "-30.00", "C", "", "vazia"},
        {"DEBIT", "2024", "-40.00", "D", "", "curta"},
        {"DEBIT", "20241341", "-50.00", "E", "", "mês 13"},
        {"CREDIT", "20240306", "60.00", "F", "", "com data"},
    };
    QTemporaryDir dir;
    const Escritor escritores[] = {ctb::test::escreverOFX1, ctb::test::escreverOFX2, ctb::test::escreverOFC};
    for (Escritor escrever : escritores) {
        const QString caminho = dir.filePath("sem_data.ofx");
        escrever(caminho, linhas);
        // Starts at -1 so that a count that was never filled in cannot pass for a result.
        int semData = -1;
        const auto lista = ler(caminho, &semData);
        ASSERT_EQ(lista.size(), 2);
        EXPECT_EQ(lista[0].FITID, "A");
        EXPECT_EQ(lista[1].FITID, "F");
        EXPECT_EQ(lista[1].Data, QDate(2024, 3, 6));
        EXPECT_EQ(semData, 4);
    }
}

// The expected message has a fixed head with file, line and a reason in Portuguese, then the
// parser's own words after "Detalhe: ". The line is worked out from the bytes actually written.
TEST(TOFXReader, AReadErrorNamesTheFileAndTheFirstErrorsLine)
{
    // An element the format does not know, in the middle of the second line's
    // transaction; and the file cut short.
    auto comErro = [](Escritor escrever) {
        // The writer is captured by value, because the returned function is called after comErro
        // has ended.
        return [escrever](const QString& caminho, const QList<ctb::test::LinhaExtrato>& linhas) {
            escrever(caminho, linhas);
            QFile f(caminho);
            f.open(QIODevice::ReadOnly);
            QByteArray dados = f.readAll();
            f.close();
            // The unknown element gets a line of its own after the second transaction's FITID, so
            // the error belongs one line below it.
            dados.replace("<FITID>F002", "<FITID>F002\r\n<ESTRANHO>1");
            ctb::test::gravar(caminho, dados);
        };
    };
    struct Caso {
        const char* arquivo;
        std::function<void(const QString&, const QList<ctb::test::LinhaExtrato>&)> escrever;
        QByteArray linhaDoErro;  // the text on the line the error names; empty: the last line
        const char* motivo;      // what the user reads first
    };
    const Caso casos[] = {
        {"estranho.ofx", comErro(ctb::test::escreverOFX1), "<ESTRANHO>", "elemento <ESTRANHO> desconhecido"},
        {"estranho2.ofx", comErro(ctb::test::escreverOFX2), "<ESTRANHO>", "elemento <ESTRANHO> desconhecido"},
        {"estranho.ofc", comErro(ctb::test::escreverOFC), "<ESTRANHO>", "elemento <ESTRANHO> desconhecido"},
        {"cortado.ofx", ctb::test::escreverOFXTruncado, {}, "o arquivo termina antes do fim do elemento <STMTTRN>"},
    };
    QTemporaryDir dir;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.arquivo);
        const QString caminho = dir.filePath(QString::fromLatin1(c.arquivo));
        c.escrever(caminho, ctb::test::extratoPadrao());
        QFile f(caminho);
        f.open(QIODevice::ReadOnly);
        const QByteArray dados = f.readAll();
        // The last line's number is the count of line feeds, plus one when the text does not end
        // in one: "a\nb" and "a\nb\n" both have two lines.
        const int linha = c.linhaDoErro.isEmpty() ? int(dados.count('\n')) + (dados.endsWith('\n') ? 0 : 1)
                                                  : linhaDe(caminho, c.linhaDoErro);
        const auto texto = erro(caminho);
        ASSERT_TRUE(texto);
        // In Portuguese, naming the file and the line; the parser's words after it.
        const QString inicio =
            QStringLiteral("Arquivo %1, linha %2: %3.\rDetalhe: ").arg(caminho).arg(linha).arg(QString::fromUtf8(c.motivo));
        EXPECT_TRUE(texto->startsWith(inicio)) << texto->toStdString();
        // Longer than the head alone, so the parser's words must really follow.
        EXPECT_GT(texto->size(), inicio.size()) << texto->toStdString();
        EXPECT_FALSE(texto->contains("LibOFX")) << texto->toStdString();
        // The parts of the message are separated by a carriage return; a line feed carried over
        // from the parser's text must not get through.
        EXPECT_FALSE(texto->contains('\n')) << texto->toStdString();
    }
}

// A statement long enough to be read in parts: a fault in any part, the third
// included, names the file's own line.
TEST(TOFXReader, AFaultInAnyPartOfALongStatementNamesTheFilesLine)
{
    struct Caso {
        const char* antes;  // replaced by `depois`
        const char* depois;
        const char* motivo;   // how the reason starts
        const char* detalhe;  // how the parser's text starts; nullptr: none
    };
    // The faults sit near the start, in the middle and near the end of 3,000 lines. If a part were
    // counted from its own first line, the later ones would report numbers that are too small.
    const Caso casos[] = {
        {"<FITID>G0002500\r\n", "<FITID>G0002500\r\n<BOGUS>1\r\n", "elemento <BOGUS> desconhecido",
         "element \"BOGUS\" undefined"},
        {"<FITID>G0000010\r\n", "<FITID>G0000010\r\n<BOGUS>1\r\n", "elemento <BOGUS> desconhecido",
         "element \"BOGUS\" undefined"},
        {"<FITID>G0001500\r\n", "<FITID>G0001500\r\n<BOGUS>1\r\n", "elemento <BOGUS> desconhecido",
         "element \"BOGUS\" undefined"},
        {"<FITID>G0002999\r\n", "<FITID>G0002999\r\n<BOGUS>1\r\n", "elemento <BOGUS> desconhecido",
         "element \"BOGUS\" undefined"},
        {"<FITID>G0002500\r\n", "<FITID>G0002500\r\n<DTSTART>20240301\r\n", "elemento <DTSTART> fora do lugar",
         "document type does not allow element \"DTSTART\" here"},
        // Line 2,501's amount, -2.501,02, out of range.
        {"<TRNAMT>-2501.02\r\n", "<TRNAMT>-1e30\r\n", "valor fora dos limites", nullptr},
    };
    QTemporaryDir dir;
    const QString caminho = dir.filePath("longo.ofx");
    ctb::test::escreverExtratoGrande(caminho, 3000);
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bom = f.readAll();
    f.close();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.depois);
        const qsizetype onde = bom.indexOf(c.antes);
        ASSERT_GT(onde, 0);
        // The text to be replaced must occur once, or the fault might land on another line than
        // the one expected.
        ASSERT_EQ(bom.indexOf(c.antes, onde + 1), -1);
        // Each case starts again from the good bytes, so faults do not pile up.
        QByteArray dados = bom;
        dados.replace(onde, qstrlen(c.antes), c.depois);
        ctb::test::gravar(caminho, dados);
        // The fault is on the replacement's last line.
        const int linha = int(dados.left(onde + qstrlen(c.depois) - 1).count('\n')) + 1;
        try {
            ler(caminho);
            ADD_FAILURE() << "read";
        } catch (const ug::ErroExtrato& e) {
            EXPECT_EQ(e.Arquivo, caminho);
            EXPECT_EQ(e.Linha, linha);
            EXPECT_TRUE(e.Motivo.startsWith(QString::fromUtf8(c.motivo))) << e.Motivo.toStdString();
            // An amount out of range is found by the reader itself and not by the parser, so there
            // are no parser words to pass on.
            if (c.detalhe)
                EXPECT_TRUE(e.Detalhe.startsWith(QString::fromUtf8(c.detalhe))) << e.Detalhe.toStdString();
            else
                EXPECT_EQ(e.Detalhe, "");
            EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(
                QStringLiteral("Arquivo %1, linha %2: %3").arg(caminho).arg(linha).arg(QString::fromUtf8(c.motivo))))
                << e.what();
        }
    }
}

// A damaged file may be read in part or refused; both are accepted. What counts is that the lines
// returned have a valid date and a positive value, and that an error starts with the file's name.
TEST(TOFXReader, BrokenFilesRaiseNamingTheFileAndNeverCrash)
{
    QTemporaryDir dir;
    const QString padrao = dir.filePath("padrao.ofx");
    ctb::test::escreverOFX1(padrao, ctb::test::extratoPadrao());
    QFile f(padrao);
    f.open(QIODevice::ReadOnly);
    const QByteArray bom = f.readAll();
    QByteArray binario(4096, '\0');
    // A fixed seed gives the same bytes on each run, so a failure can be repeated.
    QRandomGenerator gerador(55);
    for (char& b : binario)
        b = char(gerador.bounded(256));
    QByteArray comNulos = bom;
    // Put in just ahead of the first <MEMO> tag. The length is given because the bytes begin with
    // NUL, where a C string would end.
    comNulos.insert(bom.indexOf("<MEMO>"), QByteArray("\0\0\xff\xfe\0", 5));
    const QString utf16 = QString::fromLatin1(bom);
    struct Caso {
        const char* nome;
        QByteArray dados;
    };
    // The cuts are counted from the tags: 4 characters into <STMTTRN> leaves "<STM", while the 10
    // of </STMTTRN> keep the first transaction whole and drop what follows.
    const Caso casos[] = {
        {"empty", {}},
        {"binary", binario},
        {"utf-16", QByteArray(reinterpret_cast<const char*>(utf16.utf16()), utf16.size() * 2)},
        {"NUL bytes inside a memo", comNulos},
        {"only the header", bom.left(bom.indexOf("<OFX>"))},
        {"cut inside a tag", bom.left(bom.indexOf("<STMTTRN>") + 4)},
        {"cut after the first line", bom.left(bom.indexOf("</STMTTRN>") + 10)},
    };
    const QString caminho = dir.filePath("quebrado.ofx");
    const QString ausente = dir.filePath("ausente.ofx");
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        ctb::test::gravar(caminho, c.dados);
        // Read whole or refused; what is read keeps its date and value.
        try {
            for (const auto& t : ler(caminho)) {
                EXPECT_TRUE(t.Data.isValid());
                EXPECT_GT(t.Valor, ctb::Currency());
            }
        } catch (const std::exception& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith("Arquivo " + caminho)) << e.what();
        }
    }
    // A file that is not there has to fail in the same form and not read as an empty statement.
    const auto texto = erro(ausente);
    ASSERT_TRUE(texto);
    EXPECT_TRUE(texto->startsWith("Arquivo " + ausente)) << texto->toStdString();
}

// The progress callback gets the lines read and the total, and its answer decides whether reading
// goes on. ParseOFXFile returns true when it reached the end and false when it was told to stop.
TEST(TOFXReader, ALargeStatementReadsInAFewSecondsAndStopsWhenAsked)
{
    QTemporaryDir dir;
    const QString caminho = dir.filePath("grande.ofx");
    const auto grande = ctb::test::escreverExtratoGrande(caminho, 40000);
    EXPECT_GT(QFileInfo(caminho).size(), 5'000'000);

    QElapsedTimer relogio;
    relogio.start();
    ug::TOFXReader leitor;
    QList<std::pair<int, int>> andamento;
    EXPECT_TRUE(leitor.ParseOFXFile(caminho, [&](int lidas, int total) {
        andamento.append({lidas, total});
        return true;
    }));
    const qint64 ms = relogio.elapsed();
    ug::TListaTransacaoBancaria lista;
    leitor.PegaTransacoesBancarias(lista);
    ASSERT_EQ(lista.size(), grande.linhas);
    // Generous for a loaded two-core machine; reading took 27 s before.
    if (!ctb::test::sanitizerBuild) {
        EXPECT_LT(ms, 10000);
    }
    ctb::Currency entradas, saidas;
    // Valor has no sign, so Natureza chooses which sum a line is added to.
    for (const auto& t : lista)
        (t.Natureza ? saidas : entradas) += t.Valor;
    EXPECT_EQ(entradas, *ctb::Currency::parse(grande.entradas.toStdString()));
    EXPECT_EQ(saidas, *ctb::Currency::parse(grande.saidas.toStdString()));
    EXPECT_EQ(lista.first().Data, QDate(2024, 3, 1));
    EXPECT_EQ(lista.last().FITID, "G0039999");
    // More than two reports means at least one came between the start and the end.
    ASSERT_GT(andamento.size(), 2);
    // The total is already known at the first report, before any line is read.
    EXPECT_EQ(andamento.first(), std::make_pair(0, grande.linhas));
    EXPECT_EQ(andamento.last(), std::make_pair(grande.linhas, grande.linhas));

    // Asked to stop after the first part: nothing is kept.
    int chamadas = 0;
    // The first report, at zero lines, answers 1 < 2 and goes on; the second answers 2 < 2 and
    // stops, hence exactly two calls.
    EXPECT_FALSE(leitor.ParseOFXFile(caminho, [&](int, int) { return ++chamadas < 2; }));
    lista.clear();
    // The same reader held 40,000 lines from the run above. After a stopped run it must give back
    // neither those nor the part just read.
    leitor.PegaTransacoesBancarias(lista);
    EXPECT_TRUE(lista.isEmpty());
    EXPECT_EQ(chamadas, 2);
}
