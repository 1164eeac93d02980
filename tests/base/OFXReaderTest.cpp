// The bank statement reader over the three formats and a truncated file.
#include "ExtratosOFX.h"
#include "uOFXReader.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using Escritor = void (*)(const QString&, const QList<ctb::test::LinhaExtrato>&);

struct Formato {
    const char* nome;
    const char* arquivo;
    Escritor escrever;
    bool leCheque;   // libofx reads no check number from OFC files
};

}  // namespace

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
        EXPECT_EQ(lista[0].Valor, ctb::Currency::fromRaw(15000000));
        EXPECT_EQ(lista[0].Data, QDate(2024, 3, 5));
        EXPECT_EQ(lista[0].FITID, "F001");
        EXPECT_EQ(lista[0].NumeroCheque, "");
        EXPECT_EQ(lista[0].Memo, QString::fromUtf8("Depósito ação Conceição"));

        EXPECT_EQ(lista[1].Tipo, "DEBIT");
        EXPECT_EQ(lista[1].Natureza, 1);
        EXPECT_EQ(lista[1].Valor, ctb::Currency::fromRaw(2001000));   // 200,10, positive
        EXPECT_EQ(lista[1].Data, QDate(2024, 3, 10));
        EXPECT_EQ(lista[1].FITID, "F002");
        EXPECT_EQ(lista[1].NumeroCheque, f.leCheque ? "000123" : "");
        EXPECT_EQ(lista[1].Memo, QString::fromUtf8("Pagto d'água'; DROP TABLE ACXM9201; --"));
    }
}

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

TEST(TOFXReader, ATruncatedOrMissingFileRaisesWithTheLibrarysText)
{
    QTemporaryDir dir;
    const QString truncado = dir.filePath("cortado.ofx");
    ctb::test::escreverOFXTruncado(truncado, ctb::test::extratoPadrao());
    for (const QString& caminho : {truncado, dir.filePath("nao_existe.ofx")}) {
        SCOPED_TRACE(caminho.toStdString());
        ug::TOFXReader leitor;
        try {
            leitor.ParseOFXFile(caminho);
            ADD_FAILURE() << "no error";
        } catch (const std::exception& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains("LibOFX ERROR")) << e.what();
        }
        ug::TListaTransacaoBancaria lista;
        leitor.PegaTransacoesBancarias(lista);
        EXPECT_TRUE(lista.isEmpty());
    }
}
