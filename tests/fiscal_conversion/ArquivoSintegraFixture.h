#pragma once
// The SINTEGRA file of a month converted through the conversion window: the
// partners and operations of its documents (CNPJ and IE with valid digits), the
// month converted in a mode, the file written through its window and checked
// against the layout, and read back record by record against the book's rows.
#include "ArquivosEntrega.h"
#include "ConversaoLivroFixture.h"
#include "LayoutSintegra.h"

#include "uLFGeraSintegra.h"
#include "uLFSintegraRegistros.h"

#include <QDir>
#include <QFile>

namespace ctb::test {

using ctb::fiscal_books::fmLFSintegra64;
using ctb::fiscal_books::TfmLFSintegra64;

inline Currency v(const char* texto) { return *Currency::parse(texto); }

// An amount as the file writes it: hundredths, without zeros in front.
inline QString centavos(Currency valor)
{
    QString t = ptbr::formatNumber(valor, "0.00");
    t.remove(',').remove('.');
    const qint64 n = t.toLongLong();
    return QString::number(n);
}
inline QString centavos(const QString& campo) { return QString::number(campo.toLongLong()); }


// An item at an ICMS rate with IPI, as the three modes read it.
inline ItemNota item(const char* produto, const char* total, const char* aliquota, const char* ipi = "0")
{
    const Currency t = v(total);
    return ItemNota{.produto = produto,
                    .total = t,
                    .colunas = {{"ICMS_ITEM", v(aliquota)},
                                {"MEITBASEICMS", t},
                                {"MEITVALORICMS", t * v(aliquota) / Currency(100)},
                                {"MEITBASEIPI", v(ipi).sign() > 0 ? t : Currency()},
                                {"IPI_ITEM", Currency(10)},
                                {"TOTAL_IPI_ITEM", v(ipi)}}};
}

class ArquivoSintegraTest : public ConversaoLivroTest {
protected:
    void SetUp() override
    {
        ConversaoLivroTest::SetUp();
        if (IsSkipped())
            return;
        // Partners with valid CNPJ and IE digits; 00050 is client and supplier
        // under two names.
        fx->cliente({.codigo = "00001", .uf = "SC", .cnpj = "11.222.333/0001-81", .ie = "251.111.229"});
        fx->cliente({.codigo = "00002", .uf = "PR", .cnpj = "22.333.444/0001-81"});
        fx->fornecedor({.codigo = "00010", .uf = "SP", .cnpj = "55.666.777/0001-81", .ie = "101.234.567.006"});
        fx->cliente({.codigo = "00050", .uf = "SC", .nome = "Comercial Ambos Ltda", .cnpj = "44.555.666/0001-81",
                     .ie = "252.333.446"});
        fx->fornecedor({.codigo = "00050", .uf = "SC", .nome = "Ambos Comercio de Alimentos",
                        .cnpj = "44.555.666/0001-81", .ie = "252.333.446"});
        const Colunas regime = {{"OFENQUADRAICMS", "A"}, {"COD_TRIB", "00"}, {"OFENQUADRAIPI", "A"}};
        fx->operacao({.codigo = "502", .cfop = "06102", .colunas = regime});
        fx->operacao({.codigo = "503", .cfop = "05101", .colunas = regime});
        fx->operacao({.codigo = "505", .cfop = "05933", .servico = "S"});
        operacao("501", regime);
        operacao("101", regime);
        fx->produto({.codigo = "S001", .tipo = "7"});
        // A product of the documents out of the inventory: it still has its record 75.
        dm->Database1.execute("update ACEC1101 set PRINVENTARIO = 'N' where CODIGO = '1002'");
    }

    // What the file says, after their count, of documents without book items.
    static inline const QString SemItens =
        " documento(s) do período estão nos registros 50 sem os registros 54 e 75 dos seus itens: o livro fiscal não "
        "tem os itens de documentos convertidos no modo clássico ou no modo por CFOP (nem de lançamentos feitos no "
        "livro). Para declará-los, converta o período no modo por item.";

    // The conversion of the month in the mode given, through the window; `avisos`
    // shown before its success.
    void converterNoModo(const QString& modo, const QStringList& avisos = {})
    {
        dm->GravarConfigEmpresa("LFOPERACAOITEM", modo);
        converter([](TfmLFConversao& w) { w.ckNaoValidaSPED->setChecked(true); }, Sucesso, QDate(2024, 3, 1),
                  QDate(2024, 3, 31), avisos);
        fmLFConversao->Close();
    }

    QString caminho() const { return ctb::fiscal_books::CaminhoArquivoSintegra(); }
    TfmLFSintegra64& sintegra(QDate de = QDate(2024, 3, 1), QDate ate = QDate(2024, 3, 31))
    {
        ::CriaJanelaCtb("fmLFSintegra64");
        EXPECT_TRUE(fmLFSintegra64);
        TfmLFSintegra64& w = *fmLFSintegra64;
        w.mdDataInicial->setDate(de);
        w.mdDataFinal->setDate(ate);
        return w;
    }
    // The file through its window; `avisos`, in their order, are shown before the success.
    QStringList gerar(const QStringList& avisos = {}, bool r70 = true)
    {
        TfmLFSintegra64& w = sintegra();
        w.ckReg70->setChecked(r70);
        for (const QString& aviso : avisos)
            driver.expectWarning(aviso);
        driver.expectWarning("Arquivo de exportação gerado com sucesso: [" + QDir::toNativeSeparators(caminho()) + "].");
        w.btnExpTXT->click();
        EXPECT_EQ(driver.pending(), 0u);
        QFile f(caminho());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray arquivo = f.readAll();
        EXPECT_EQ(ctb::test::VerificaLayoutSintegra(arquivo), QStringList());
        QStringList linhas;
        for (const QByteArray& l : arquivo.split('\n'))
            if (!l.isEmpty())
                linhas << QString::fromLatin1(l.chopped(1));
        return linhas;
    }
    static QStringList doTipo(const QStringList& linhas, const QString& tipo)
    {
        QStringList out;
        for (const QString& l : linhas)
            if (l.startsWith(tipo))
                out << l;
        return out;
    }

    // The book's declared rows, by document (number as the file writes it), CFOP
    // and the columns given, summed as the registers print them (each line's
    // amount to the cent, then added): lines of an ICMS operation, neither they
    // nor their document cancelled (a denied one declared without amounts), of
    // the transport model or of the others but the coupon's and the NFC-e's.
    QStringList livro(const QString& agrupar, const QStringList& somas, bool transporte,
                      const QString& ter = QString())
    {
        QString sql = "select lpad(trim(coalesce(D.MEDOCUMENTO, L.NUMERO_DOCUMENTO)), 6, '0'), "
                      "substring(L.CODIGO_FISCAL from 2 for 4)" + agrupar;
        for (const QString& s : somas)
            sql += ", sum(iif(coalesce(D.FMNFCODSITUACAO, L.FMCODSITUACAO, '') = '04', 0, trunc(L." + s + ", 2)))";
        sql += " from ALFM2001 L left join ALFM20NF D on D.FMNFCODIGO = L.FMNFCODIGO "
               "where L.IAUX2 = 1 and coalesce(L.AUX1, '') <> 'ISS' and coalesce(L.FMCANCELADO, 'N') <> 'S' "
               "and coalesce(D.FMNFCANCELADO, 'N') <> 'S' "
               "and L.TIPO_MOVIMENTO_ESC in ('E', 'S') and coalesce(D.FMNFMODELO, L.FMMODELO) ";
        sql += transporte ? "= '57'" : "not in ('57', '2D', '65')";
        sql += " group by 1, 2" + QString(agrupar.isEmpty() ? "" : ", 3") + ter;
        db::Statement s(dm->Database1, sql);
        s.execute();
        QStringList out;
        const int chaves = agrupar.isEmpty() ? 2 : 3;
        while (s.fetch()) {
            QStringList campos = {s.value(0).asString(), s.value(1).asString()};
            if (chaves == 3)
                campos << centavos(s.value(2).asCurrency());
            for (int i = 0; i < somas.size(); ++i)
                campos << centavos(s.value(chaves + i).asCurrency());
            out << campos.join(' ');
        }
        out.sort();
        return out;
    }
    // The same fields from the file's lines: number, CFOP, then the positions given.
    static QStringList arquivo(const QStringList& linhas, int numero, int cfop,
                               const std::vector<std::pair<int, int>>& valores)
    {
        QStringList out;
        for (const QString& l : linhas) {
            QStringList campos = {posicoes(l, numero, numero + 5), posicoes(l, cfop, cfop + 3)};
            for (const auto& [de, ate] : valores)
                campos << centavos(posicoes(l, de, ate));
            out << campos.join(' ');
        }
        out.sort();
        return out;
    }
    qint64 contar(const QString& sql) { return scalar(sql).asInt(); }

};

}  // namespace ctb::test
