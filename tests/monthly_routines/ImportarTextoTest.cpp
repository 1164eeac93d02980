#include "ArquivoTextoFixture.h"
#include "Controls.h"
#include "DbGrid.h"
#include "ImportacaoFixture.h"
#include "Output.h"
#include "ProgressWindow.h"
#include "TestDirs.h"
#include "UiDriver.h"
#include "uCtbRotinaMensal.h"
#include "uCtbRotinaMensalImportarTexto.h"
#include "uJanela.h"
#include "uLeitorTextoFixo.h"
#include "uLinhasTXT.h"
#include "uLog.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTest>

using namespace ctb;
using namespace ctb::monthly_routines;

namespace {

using Linha = test::LinhaTexto;

QString Resultado(int convertidos, int erros)
{
    return QStringLiteral("Operação efetuada com sucesso!\rNº de lançamentos Convertidos: %1\r"
                          "Nº de lançamentos com Erro: %2")
        .arg(convertidos)
        .arg(erros);
}

// The driver's answers, with a hook on one message: the test acts inside the run.
class AoMostrar : public ui::ModalObserver {
public:
    AoMostrar(test::UiDriver& driver, QString texto, std::function<void()> acao)
        : m_driver(driver), m_texto(std::move(texto)), m_acao(std::move(acao))
    {
        ui::setModalObserver(this);
    }
    ~AoMostrar() override { ui::setModalObserver(&m_driver); }
    void modalStarting(QDialog& dialog, const ui::Shown& shown) override
    {
        if (shown.text.contains(m_texto))
            m_acao();
        static_cast<ui::ModalObserver&>(m_driver).modalStarting(dialog, shown);
    }

private:
    test::UiDriver& m_driver;
    QString m_texto;
    std::function<void()> m_acao;
};

}  // namespace

class ImportarTextoTest : public ImportacaoTest {
protected:
    TfmCtbRotinaMensal& abrir()
    {
        ShowJanelaCtb("fmCtbRotinaMensal");
        TfmCtbRotinaMensal& f = ctb::test::Aberta(fmCtbRotinaMensal);
        f.pcRotinas->setActivePage(f.tsCtbImportarTXT);
        f.pcRotinas->OnChange();
        return f;
    }
    void layout(TfmCtbRotinaMensal& f, const QString& formato = "ddmmyy") { test::LayoutTexto(f, formato); }
    QString arquivo(const QList<Linha>& linhas, const QString& nome = "lancamentos.txt")
    {
        return test::ArquivoTexto(linhas, dir.filePath(nome));
    }
    QString arquivoTexto(const QStringList& linhas, const QString& caminho) { return test::ArquivoTexto(linhas, caminho); }
    // Imports expecting the closing message with these counts.
    void importar(TfmCtbRotinaMensal& f, const QString& caminho, int convertidos, int erros,
                  const QString& lote = "", bool validar = false)
    {
        driver.expectWarning(Resultado(convertidos, erros));
        ImportarCtbTexto(f, caminho, lote, validar);
        driver.verify();
    }
    // The list of the lines refused, each with its reason, that the run shows at its end.
    void recusadas(const QStringList& motivos)
    {
        driver.expectLongText(QString::fromUtf8("Linhas do arquivo não importadas (%1):\n").arg(motivos.size()) +
                              motivos.join(u'\n'));
    }
    // The rows of origin "AT": "side account debit credit contra cc lot date document|history".
    QStringList postados()
    {
        db::Statement s(dm->Database1,
                        "select LCTIPO, PCCODIGO, LCVALORDEBITO, LCVALORCREDITO, LCCONTRAPARTIDA, "
                        "coalesce(CCCODIGO, -1), LCLOTE, LCDATALANCAMENTO, coalesce(LCDOCUMENTO, ''), LCHISTORICO "
                        "from ACBM19LC where LCMOVIMENTOTIPO = 'AT' order by LCSEQUENCIA");
        s.execute();
        QStringList out;
        while (s.fetch()) {
            QStringList l;
            for (int i = 0; i < 9; ++i)
                l << s.value(i).asString();
            out << l.join(u' ') + u'|' + s.value(9).asString();
        }
        return out;
    }
    qint64 contar(const QString& sql) { return scalar(sql).asInt(); }
    void limpar()
    {
        exec("delete from ACBM19LCRE");
        exec("delete from ACBM19LC");
        commit();
    }
};

// Each format puts day, month and year where its table says; a field with "/"
// is read as written; two-digit years by the platform's rule.
TEST_F(ImportarTextoTest, DatesAreReadByTheChosenFormat)
{
    TfmCtbRotinaMensal& f = abrir();
    layout(f);
    struct Caso {
        const char *formato, *campo, *data;
    } casos[] = {
        {"ddmmyy", "150324", "2024-03-15"},     {"ddmmyyyy", "15032024", "2024-03-15"},
        {"mmddyyyy", "03152024", "2024-03-15"}, {"mmddyy", "031524", "2024-03-15"},
        {"yyyyddmm", "20241503", "2024-03-15"}, {"yyddmm", "241503", "2024-03-15"},
        {"yyyymmdd", "20240315", "2024-03-15"}, {"yymmdd", "240315", "2024-03-15"},
        {"outro", "15032024", "2024-03-15"},    {"yymmdd", "15/3/24", "2024-03-15"},
        {"ddmmyy", "150376", "1976-03-15"},
    };
    // A date field of 8 columns, the other fields two further on.
    AbaImportarTexto& aba = AbaTexto(f);
    aba.edTxtDataTam->setValue(Currency(8));
    for (auto* e : {aba.edTxtContaCol, aba.edTxtDebCol, aba.edTxtCredCol, aba.edTxtHisCol, aba.edTxtCCCol,
                    aba.edTxtDocCol, aba.edTxtContraCol, aba.edTxtLoteCol, aba.edTxtCodHistCol})
        e->setValue(e->value() + Currency(2));
    for (const Caso& c : casos) {
        SCOPED_TRACE((c.formato + QString(" ") + c.campo).toStdString());
        const QString texto = QString(c.campo).leftJustified(8, u' ') + Linha{}.texto().mid(6);
        if (QString(c.formato) == "outro")
            aba.EdFormatoData->setItemIndex(-1);
        else
            aba.EdFormatoData->setText(c.formato);
        importar(f, arquivoTexto({texto}, dir.filePath("datas.txt")), 1, 0);
        EXPECT_EQ(scalar("select LCDATALANCAMENTO from ACBM19LC where LCMOVIMENTOTIPO = 'AT'").asString(), c.data);
        limpar();
    }
    // A date that is none fails its line, named.
    Linha l;
    l.data = "310224";
    layout(f);
    recusadas({QString::fromUtf8("Linha 0 do arquivo: data \"310224\" inválida.")});
    importar(f, arquivo({l}), 0, 1);
}

// The amount's implied decimals: 0 to 9 move the point, anything more fails
// every line; accents and blanks inside the field go.
TEST_F(ImportarTextoTest, AmountsTakeTheirImpliedDecimals)
{
    TfmCtbRotinaMensal& f = abrir();
    layout(f);
    struct Caso {
        const char* campo;
        int casas;
        const char* debito;  // empty: the line fails, for this reason
        const char* motivo;
    } casos[] = {
        {" 12345", 2, "123.4500"},
        {" 12345", 0, "12345.0000"},
        {"123456789", 9, "0.1200"},
        {"1 234,5", 1, "123.4500"},
        {"-1.234", 0, "-1234.0000"},
        {"12345", 10, "", "casas decimais do valor débito (10) fora de 0 a 9."},
        {"12a", 2, "", "valor débito \"         12a\" não é um número."},
        {"", 2, "", "valor débito \"            \" não é um número."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE((c.campo + QString(" / ") + QString::number(c.casas)).toStdString());
        AbaTexto(f).EdCasasDebitos->setValue(Currency(c.casas));
        Linha l;
        l.debito = c.campo;
        Linha outra = l;
        outra.historico = "Outra";
        const bool lido = *c.debito;
        if (!lido)
            recusadas({QString::fromUtf8("Linha 0 do arquivo: %1").arg(QString::fromUtf8(c.motivo)),
                       QString::fromUtf8("Linha 1 do arquivo: %1").arg(QString::fromUtf8(c.motivo))});
        importar(f, arquivo({l, outra}), lido ? 2 : 0, lido ? 0 : 2);
        if (lido)
            EXPECT_EQ(scalar("select list(distinct LCVALORDEBITO) from ACBM19LC where LCMOVIMENTOTIPO = 'AT'")
                          .asString(),
                      c.debito);
        limpar();
    }
}

// A line without an account is told by its position from 0 and skipped: it is
// neither converted nor an error.
TEST_F(ImportarTextoTest, ALineWithoutAnAccountIsSkippedWithAWarning)
{
    TfmCtbRotinaMensal& f = abrir();
    layout(f);
    Linha semConta;
    semConta.conta = "";
    driver.expectWarning("Não foi encontrada conta na linha 1 do arquivo!");
    importar(f, arquivo({Linha{}, semConta, Linha{}}), 2, 0);
    EXPECT_EQ(postados().size(), 2);

    // The bar moves for a line posted and for one that failed, not for a skipped one;
    // the skipped lines are told once, after the last line.
    Linha semData;
    semData.data = "xx";
    int posicao = -1;
    AoMostrar medir(driver, "Não foi encontrada conta", [&] { posicao = ug::SplashForm().position(); });
    driver.expectWarning("Não foi encontrada conta nas linhas 2, 3 do arquivo!");
    recusadas({QString::fromUtf8("Linha 0 do arquivo: data \"xx    \" inválida.")});
    importar(f, arquivo({semData, Linha{}, semConta, semConta, Linha{}}), 2, 1);
    EXPECT_EQ(posicao, 3);

    // A file with a header and blank lines: one box, and "Cancelar" still stops
    // the run between lines.
    QStringList textos{"DATA  CONTA  DEBITO  CREDITO", "", "   "};
    for (int i = 0; i < 40; ++i)
        textos << Linha{}.texto();
    textos << "" << "TOTAL";
    driver.expectWarning("Não foi encontrada conta nas linhas 0, 1, 2, 43, 44 do arquivo!");
    importar(f, arquivoTexto(textos, dir.filePath("cabecalho.txt")), 40, 0);
    limpar();
    int lancadas = 0;
    ug::DefinirDestinoLog([&](const ug::LinhaLog& l) {
        if (l.mark == "[TfmCtbRotinaMensal.LancamentoContabil]" && l.text == "***FIM" && ++lancadas == 5)
            QTest::keyClick(ug::SplashForm().windowHandle(), Qt::Key_Escape);
    });
    AbaTexto(f).CkLancamentoUmaLinha->setChecked(true);
    driver.expectWarning("Operação cancelada pelo usuário.\rDocumentos lançados: 5 de 45.");
    ImportarCtbTexto(f, arquivoTexto(textos, dir.filePath("cabecalho.txt")), "", false);
    driver.verify();
    ug::DefinirDestinoLog(nullptr);
    EXPECT_EQ(postados().size(), 10);
}

// Row mode: one row "P" per line carrying both amounts, the contra-account only
// as its column, its own correlated group; the standard history in front.
TEST_F(ImportarTextoTest, RowModePostsOneRowPerLine)
{
    exec("insert into ACBC16HC (HCCODIGO, HCDESCRICAO) values (11, '  ')");
    commit();
    TfmCtbRotinaMensal& f = abrir();
    layout(f);
    Linha ambos;
    ambos.debito = "1000";
    ambos.credito = "250";
    ambos.centro = "AB";
    ambos.documento = "DOC12345X";
    Linha centro;
    centro.centro = "2";
    centro.hc = "6";
    centro.historico = "ref. março";
    Linha vazio;
    vazio.hc = "11";
    vazio.historico = "Sem padrão";
    importar(f, arquivo({ambos, centro, vazio}), 3, 0, "800");
    // The history as cut, at its width.
    auto h = [](const char* t) { return QString(t).leftJustified(30); };
    EXPECT_EQ(postados(),
              (QStringList{"P 5 10.0000 2.5000 9 -1 800 2024-03-15 DOC12345|" + h("Venda à vista"),
                           "P 5 10.0000 0.0000 9 2 800 2024-03-15 NF1     |Transferência entre contas " +
                               h("ref. março"),
                           "P 5 10.0000 0.0000 9 -1 800 2024-03-15 NF1     |" + h("Sem padrão")}));
    // No row for the contra-account; each row its own group, named on the row.
    EXPECT_EQ(contar("select count(*) from ACBM19LC where PCCODIGO = 9 and LCMOVIMENTOTIPO = 'AT'"), 0);
    EXPECT_EQ(contar("select count(distinct l.LCRECODIGO) from ACBM19LC l join ACBM19LCRE r on r.LCRECODIGO = "
                     "l.LCRECODIGO and r.LCCODIGO = l.LCSEQUENCIA"),
              3);
    // The listing: the lot's entries with both accounts' names.
    EXPECT_EQ(f.quPesquisa.recordCount(), 3);
    EXPECT_EQ(f.quPesquisa.fieldByName("CTADESCRICAO").asString(), "Caixa Geral");
    EXPECT_EQ(f.quPesquisa.fieldByName("CPDESCRICAO").asString(), "Clientes Diversos");
    EXPECT_EQ(f.dbgdTxtPesquisa->dataSource(), &f.dsPesquisa);

    // Without a typed lot each line's own, and the listing from the first to the
    // last sequence posted.
    limpar();
    Linha l;
    l.lote = "701";
    importar(f, arquivo({l, ambos}), 2, 0);
    EXPECT_EQ(contar("select count(*) from ACBM19LC where LCLOTE = 701"), 1);
    EXPECT_EQ(contar("select count(*) from ACBM19LC where LCLOTE = 700"), 1);
    EXPECT_EQ(f.quPesquisa.recordCount(), 2);
    // Importing the same file again posts it again.
    importar(f, arquivo({l, ambos}), 2, 0);
    EXPECT_EQ(postados().size(), 4);
}

// Pair mode: a balanced pair of the debit amount; the credit is read but not
// used, the document not read; with validation an unknown account writes nothing
// and fails its line.
TEST_F(ImportarTextoTest, PairModePostsABalancedPair)
{
    TfmCtbRotinaMensal& f = abrir();
    layout(f);
    AbaTexto(f).CkLancamentoUmaLinha->setChecked(true);
    Linha l;
    l.credito = "999999";
    importar(f, arquivo({l}), 1, 0);
    EXPECT_EQ(postados(), (QStringList{"P 5 10.0000 0.0000 9 -1 700 2024-03-15 |Venda à vista                 ",
                                       "C 9 0.0000 10.0000 5 -1 700 2024-03-15 |Venda à vista                 "}));
    // No lot typed: nothing is remembered, the listing is empty.
    EXPECT_EQ(f.quPesquisa.recordCount(), 0);

    // A credit that is no number still fails the line.
    limpar();
    l.credito = "x";
    recusadas({QString::fromUtf8("Linha 0 do arquivo: valor crédito \"           x\" não é um número.")});
    importar(f, arquivo({l}), 0, 1);
    l.credito = "0";
    Linha desconhecida = l;
    desconhecida.contra = "999";
    recusadas({QString::fromUtf8("Linha 0 do arquivo: conta 999 não cadastrada no plano de contas.")});
    importar(f, arquivo({desconhecida}), 0, 1, "", true);
    EXPECT_EQ(postados(), QStringList{});
    dm->bDetectarErroSQL = true;
    driver.expectWarning("Linha 0 do arquivo: conta 999 não cadastrada no plano de contas.");
    importar(f, arquivo({desconhecida}), 0, 1, "", true);
    EXPECT_EQ(postados(), QStringList{});
    dm->bDetectarErroSQL = false;
    // Without the import's own check the entry routine still refuses an account the chart lacks.
    recusadas({QString::fromUtf8("Linha 0 do arquivo: Conta Inválida. Lançamentos devem ser realizados apenas em "
                                 "contas analíticas. Conta: 999")});
    importar(f, arquivo({desconhecida}), 0, 1, "", false);
    EXPECT_EQ(postados(), QStringList{});
}

// Pair mode, a line whose amount sits in the credit column: the line's account is
// credited against its contra-account; a line with no amount at all is an error
// with its reason, never a line counted converted with no row.
TEST_F(ImportarTextoTest, PairModeCreditOnlyAndEmptyLines)
{
    dm->bDetectarErroSQL = true;
    TfmCtbRotinaMensal& f = abrir();
    layout(f);
    AbaTexto(f).CkLancamentoUmaLinha->setChecked(true);
    struct Caso {
        const char* nome;
        QString debito, credito;
        int convertidos;
        QString motivo;
        QStringList postados;
    };
    const Caso casos[] = {
        {"só crédito", "0", "1234", 1, {},
         {"P 5 0.0000 12.3400 9 -1 700 2024-03-15 |Venda à vista                 ",
          "C 9 12.3400 0.0000 5 -1 700 2024-03-15 |Venda à vista                 "}},
        {"nenhum valor", "0", "0", 0, "Linha 0 do arquivo: linha sem valor a débito nem a crédito.", {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        limpar();
        Linha l;
        l.debito = c.debito;
        l.credito = c.credito;
        if (!c.motivo.isEmpty())
            driver.expectWarning(c.motivo);
        importar(f, arquivo({l}), c.convertidos, 1 - c.convertidos);
        EXPECT_EQ(postados(), c.postados);
        EXPECT_EQ(contar("select coalesce(sum(LCVALORDEBITO - LCVALORCREDITO), 1) from ACBM19LC where "
                         "LCMOVIMENTOTIPO = 'AT'"),
                  c.postados.isEmpty() ? 1 : 0);
    }
}

// Bad lines count as errors and the run goes on: a date that is none, a locked
// period (told once at the end), a company that is no number or has no row.
TEST_F(ImportarTextoTest, BadLinesAreCountedAndTheRunGoesOn)
{
    dm->bDetectarErroSQL = true;
    TfmCtbRotinaMensal& f = abrir();
    layout(f);
    QList<Linha> linhas(5);
    for (int i = 0; i < 5; ++i)
        linhas[i].historico = QString("linha %1").arg(i);
    linhas[2].data = "991324";
    driver.expectWarning("Linha 2 do arquivo: data \"991324\" inválida.");
    importar(f, arquivo(linhas), 4, 1);
    EXPECT_EQ(postados().size(), 4);
    limpar();

    // A period locked for another module counts only under "T"; one locked for
    // accounting, or for every module, always. Its dates are told once.
    exec("insert into AUGC03BP (PACODIGO, BPDATAINICIAL, BPDATAFINAL, BPMODULO) values (1, '2024-03-01', "
         "'2024-03-31', 'LF')");
    commit();
    linhas[2].data = "150424";
    importar(f, arquivo(linhas), 5, 0);
    limpar();
    dm->GravarConfigEmpresa("BLOQUEIO_PERIODO", "T");
    driver.expectWarning("4 linha(s) em período bloqueado: 15/03/2024");
    importar(f, arquivo(linhas), 1, 4);
    EXPECT_EQ(postados().size(), 1);
    dm->GravarConfigEmpresa("BLOQUEIO_PERIODO", "N");
    limpar();
    for (const char* modulo : {"CB", ""}) {
        SCOPED_TRACE(modulo);
        exec("update AUGC03BP set BPMODULO = :m where PACODIGO = 1", {{"m", modulo}});
        commit();
        driver.expectWarning("4 linha(s) em período bloqueado: 15/03/2024");
        importar(f, arquivo(linhas), 1, 4);
        EXPECT_EQ(postados().size(), 1);
        limpar();
    }

    // The processed company: a whole number with a company row.
    for (const char* empresa : {"0A1", "099"}) {
        SCOPED_TRACE(empresa);
        AbaTexto(f).edTxtCodEmpProc->setText(empresa);
        driver.expectWarning("Código da Empresa Processada inválido!");
        driver.expectWarning("Código da Empresa Processada inválido!");
        importar(f, arquivo({Linha{}, Linha{}}), 0, 2);
        EXPECT_EQ(postados(), QStringList{});
    }
}

// The same lines saved as Windows-1252, as UTF-8 with and without its mark,
// with CR LF and with LF: the same entries, in row mode and in pair mode, every
// field where the layout puts it whatever the accents before it.
TEST_F(ImportarTextoTest, TheSameLinesInAnyEncodingPostTheSameEntries)
{
    TfmCtbRotinaMensal& f = abrir();
    layout(f);
    Linha venda;
    Linha devolucao;
    devolucao.conta = "9";
    devolucao.contra = "5";
    devolucao.debito = "0";
    devolucao.credito = "4550";
    devolucao.historico = QString::fromUtf8("Devolução nº 7 – açaí");
    devolucao.documento = QString::fromUtf8("NFé9");
    const QString texto = venda.texto() + u'\n' + devolucao.texto() + u'\n';
    const QString crlf = QString(texto).replace("\n", "\r\n");
    const QByteArray marca = "\xEF\xBB\xBF";
    const struct {
        const char* nome;
        QByteArray bytes;
    } arquivos[] = {
        {"Windows-1252, CR LF", report::toWindows1252(crlf)}, {"Windows-1252, LF", report::toWindows1252(texto)},
        {"UTF-8, CR LF", crlf.toUtf8()},                      {"UTF-8, LF", texto.toUtf8()},
        {"UTF-8 with its mark, CR LF", marca + crlf.toUtf8()}, {"UTF-8 with its mark, LF", marca + texto.toUtf8()},
    };
    auto h = [](const char* t) { return QString::fromUtf8(t).leftJustified(30); };
    const struct {
        bool umaLinha;
        QStringList esperado;
    } modos[] = {
        {false,
         {"P 5 10.0000 0.0000 9 -1 800 2024-03-15 NF1     |" + h("Venda à vista"),
          QString::fromUtf8("P 9 0.0000 45.5000 5 -1 800 2024-03-15 NFé9    |") + h("Devolução nº 7 – açaí")}},
        {true,
         {"P 5 10.0000 0.0000 9 -1 800 2024-03-15 |" + h("Venda à vista"),
          "C 9 0.0000 10.0000 5 -1 800 2024-03-15 |" + h("Venda à vista"),
          "P 9 0.0000 45.5000 5 -1 800 2024-03-15 |" + h("Devolução nº 7 – açaí"),
          "C 5 45.5000 0.0000 9 -1 800 2024-03-15 |" + h("Devolução nº 7 – açaí")}},
    };
    for (const auto& m : modos) {
        AbaTexto(f).CkLancamentoUmaLinha->setChecked(m.umaLinha);
        for (const auto& a : arquivos) {
            SCOPED_TRACE(std::string(a.nome) + (m.umaLinha ? ", pair mode" : ", row mode"));
            limpar();
            QFile arquivo(dir.filePath("lancamentos.txt"));
            ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate));
            arquivo.write(a.bytes);
            arquivo.close();
            importar(f, arquivo.fileName(), 2, 0, "800");
            EXPECT_EQ(postados(), m.esperado);
        }
    }

    // What people paste, in a UTF-8 file: a look-alike, an emoji, a decomposed
    // accent, CJK. The history is its thirty characters as typed, the fields
    // after it where the layout puts them.
    AbaTexto(f).CkLancamentoUmaLinha->setChecked(false);
    limpar();
    const QString colado = QStringLiteral("Pedido 12\uFF1B parc 1 \U0001F600 e\u0301 \u4E2D");
    const QString historico = colado + QString(30 - colado.toUcs4().size(), u' ');
    const QString linha = venda.texto().replace(36, 30, historico);
    QFile arquivo(dir.filePath("colado.txt"));
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate));
    arquivo.write((linha + "\r\n").toUtf8());
    arquivo.close();
    importar(f, arquivo.fileName(), 1, 0, "800");
    EXPECT_EQ(postados(), QStringList{"P 5 10.0000 0.0000 9 -1 800 2024-03-15 NF1     |" + historico});
}

// Every line the import refuses is named with its reason once the run ends; a
// pair never posts a leg without its account, whatever the checks switch says.
TEST_F(ImportarTextoTest, ARefusedLineIsNamedWithItsReasonAndNoLegGoesToAccountZero)
{
    TfmCtbRotinaMensal& f = abrir();
    layout(f);
    QList<Linha> linhas(4);
    linhas[1].data = "991324";
    linhas[2].contra = "";
    linhas[3].contra = "-9";
    for (bool validar : {false, true}) {
        SCOPED_TRACE(validar ? "checks on" : "checks off");
        for (bool umaLinha : {false, true}) {
            SCOPED_TRACE(umaLinha ? "pair mode" : "row mode");
            limpar();
            AbaTexto(f).CkLancamentoUmaLinha->setChecked(umaLinha);
            QStringList motivos{QString::fromUtf8("Linha 1 do arquivo: data \"991324\" inválida.")};
            if (umaLinha)
                motivos << QString::fromUtf8("Linha 2 do arquivo: linha sem conta de contrapartida.");
            motivos << QString::fromUtf8("Linha 3 do arquivo: conta -9 inválida.");
            recusadas(motivos);
            importar(f, arquivo(linhas), 4 - int(motivos.size()), int(motivos.size()), "800", validar);
            EXPECT_EQ(contar("select count(*) from ACBM19LC where LCMOVIMENTOTIPO = 'AT' and PCCODIGO <= 0"), 0);
            EXPECT_EQ(contar("select count(*) from ACBM19LC where LCMOVIMENTOTIPO = 'AT'"), 2);
        }
    }
}

// A line is one unit: the credit row of line 4 refused, neither of its rows
// stays; the other lines post.
TEST_F(ImportarTextoTest, AFailedPostUndoesTheWholeLine)
{
    TfmCtbRotinaMensal& f = abrir();
    layout(f);
    AbaTexto(f).CkLancamentoUmaLinha->setChecked(true);
    QList<Linha> linhas(5);
    for (int i = 0; i < 5; ++i)
        linhas[i].historico = QString("linha %1").arg(i + 1);
    recusarEscrita("ACBM19LC", "before insert", "new.LCTIPO = 'C' and new.LCHISTORICO starting with 'linha 4'");
    recusadas({QString::fromUtf8("Linha 3 do arquivo: falha forçada")});
    importar(f, arquivo(linhas), 4, 1);
    aceitarEscritas();
    EXPECT_EQ(postados().size(), 8);
    EXPECT_EQ(contar("select count(*) from ACBM19LC where LCHISTORICO starting with 'linha 4'"), 0);
    EXPECT_EQ(contar("select count(*) from ACBM19LCRE r where not exists (select 1 from ACBM19LC l where "
                     "l.LCSEQUENCIA = r.LCCODIGO)"),
              0);
}

// The checks before reading, then a cancel that keeps the lines posted before it.
TEST_F(ImportarTextoTest, TheRunStopsOnABadLotAMissingFileOrACancel)
{
    TfmCtbRotinaMensal& f = abrir();
    layout(f);
    AbaTexto(f).edTxtLoteTam->setValue(Currency(0));
    const QString caminho = arquivo({Linha{}});
    driver.expectWarning("Lote inválido!");
    EXPECT_THROW(ImportarCtbTexto(f, caminho, "  ", false), Abort);
    driver.verify();
    driver.expectWarning("Arquivo não encontrado.");
    EXPECT_THROW(ImportarCtbTexto(f, dir.filePath("nenhum.txt"), "700", false), Abort);
    driver.verify();
    EXPECT_EQ(postados(), QStringList{});

    // The user presses "Cancelar" while the second line posts: it stays, the run
    // stops before the third.
    AbaTexto(f).CkLancamentoUmaLinha->setChecked(true);
    int lancadas = 0;
    ug::DefinirDestinoLog([&](const ug::LinhaLog& l) {
        if (l.mark == "[TfmCtbRotinaMensal.LancamentoContabil]" && l.text == "***FIM" && ++lancadas == 2)
            ug::SplashForm().findChild<QAbstractButton*>()->click();
    });
    driver.expectWarning("Operação cancelada pelo usuário.\rDocumentos lançados: 2 de 4.");
    ImportarCtbTexto(f, arquivo({Linha{}, Linha{}, Linha{}, Linha{}}), "700", false);
    driver.verify();
    ug::DefinirDestinoLog(nullptr);
    EXPECT_EQ(postados().size(), 4);
}

// The layout file: 23 lines, CR LF, Windows-1252; saved by the button and on
// close, read back when the tab opens; a short file leaves the rest as they were.
TEST_F(ImportarTextoTest, TheLayoutIsSavedAndReadBack)
{
    TfmCtbRotinaMensal& f = abrir();
    // A fresh tab: all 0, two decimals, "ddmmyy", the active company.
    EXPECT_EQ(AbaTexto(f).layout().linhas().join(u','), "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,2,2,ddmmyy");
    EXPECT_EQ(AbaTexto(f).edTxtCodEmpProc->text(), "001");
    layout(f, "yyyymmdd");
    AbaTexto(f).edTxtCodEmpProc->setText("7");
    AbaTexto(f).sbTxtSalvar->click();
    QFile salvo(ArquivoLayoutTexto());
    ASSERT_TRUE(salvo.open(QIODevice::ReadOnly));
    EXPECT_EQ(salvo.readAll(), QByteArray("1\r\n6\r\n7\r\n6\r\n13\r\n12\r\n25\r\n12\r\n37\r\n30\r\n67\r\n2\r\n69\r\n8\r\n"
                                          "77\r\n6\r\n83\r\n5\r\n88\r\n2\r\n2\r\n2\r\nyyyymmdd\r\n"));
    salvo.close();

    // Typed over, then read back when the tab opens again.
    for (ui::CurrencyEdit* e : AbaTexto(f).numeros())
        e->setValue(Currency(4));
    AbaTexto(f).EdFormatoData->setText("mmddyy");
    f.pcRotinas->setActivePage(f.tsTransf);
    f.pcRotinas->OnChange();
    EXPECT_EQ(AbaTexto(f).edTxtDataCol->value(), Currency(4));
    f.pcRotinas->setActivePage(f.tsCtbImportarTXT);
    f.pcRotinas->OnChange();
    EXPECT_EQ(AbaTexto(f).layout().linhas().join(u','),
              "1,6,7,6,13,12,25,12,37,30,67,2,69,8,77,6,83,5,88,2,2,2,yyyymmdd");
    EXPECT_EQ(AbaTexto(f).edTxtCodEmpProc->text(), "001");

    // Closing saves what the tab holds.
    AbaTexto(f).edTxtHisTam->setValue(Currency(40));
    f.Close();
    EXPECT_EQ(ug::RetornaLinhaArquivo(ArquivoLayoutTexto(), 10), "40");

    // A short file: its lines taken, the others as they were; an unknown format
    // selects none.
    arquivoTexto({"3", "8"}, ArquivoLayoutTexto());
    TfmCtbRotinaMensal& g = abrir();
    EXPECT_EQ(AbaTexto(g).layout().linhas().join(u','), "3,8,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,2,2,ddmmyy");
    QStringList linhas = AbaTexto(g).layout().linhas();
    linhas[22] = "dd.mm.aa";
    arquivoTexto(linhas, ArquivoLayoutTexto());
    g.pcRotinas->OnChange();
    EXPECT_EQ(AbaTexto(g).EdFormatoData->itemIndex(), -1);
}

// A line of the layout file ends in any number of carriage returns before its
// line feed, or none at the end of the file: none of them is read into the line.
TEST_F(ImportarTextoTest, TheLayoutLinesLoseEveryCarriageReturnThatEndsThem)
{
    const char* const finais[] = {"\r\n", "\r\r\n", "\r\r\r\n", "\n", "\r\r"};
    for (const char* fim : finais) {
        SCOPED_TRACE(QByteArray(fim).replace('\r', "CR").replace('\n', "LF").constData());
        const QByteArray numeros = "855,6,7,6,13,12,25,12,37,30,67,2,69,8,77,6,83,5,88,2,2,2";
        const QByteArray dados = QByteArray(numeros).replace(',', "\r\r\n") + "\r\r\nyyyymmdd" + fim;
        QFile arquivo(ArquivoLayoutTexto());
        ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate));
        arquivo.write(dados);
        arquivo.close();
        EXPECT_EQ(ug::RetornaLinhaArquivo(ArquivoLayoutTexto(), 23), "yyyymmdd");
        EXPECT_EQ(ug::RetornaLinhaArquivo(ArquivoLayoutTexto(), 1), "855");
        TfmCtbRotinaMensal& f = abrir();
        EXPECT_EQ(AbaTexto(f).layout().linhas().join(u','), QString::fromLatin1(numeros + ",yyyymmdd"));
        ASSERT_GE(AbaTexto(f).EdFormatoData->findText("yyyymmdd"), 0);
        EXPECT_EQ(AbaTexto(f).EdFormatoData->itemIndex(), AbaTexto(f).EdFormatoData->findText("yyyymmdd"));
        f.Close();
    }
}

// From the keyboard, in reading order, up to the result grid; then the
// window's buttons, and its picture; the file asked by "&Executar".
TEST_F(ImportarTextoTest, TheTabWalksFromTheKeyboardAndRunsFromExecutar)
{
    TfmCtbRotinaMensal& f = abrir();
    const QStringList percurso = test::tabWalk(f);
    QStringList esperado{"qt_tabwidget_tabbar", "edTxtLote", "sbTxtLote", "qt_tabwidget_tabbar"};
    // Each amount's implied decimals right after its width.
    for (const char* nome : {"edTxtDataCol", "edTxtDataTam", "edTxtContaCol", "edTxtContaTam", "edTxtDebCol",
                             "edTxtDebTam", "EdCasasDebitos", "edTxtCredCol", "edTxtCredTam", "EdCasasCredito",
                             "edTxtHisCol", "edTxtHisTam", "edTxtCCCol", "edTxtCCTam", "edTxtDocCol", "edTxtDocTam",
                             "edTxtContraCol", "edTxtContraTam", "edTxtLoteCol", "edTxtLoteTam", "edTxtCodHistCol",
                             "edTxtCodHistTam"})
        esperado << nome;
    esperado << "EdFormatoData" << "edTxtCodEmpProc" << "CkLancamentoUmaLinha" << "sbTxtSalvar"
             << "dbgdTxtPesquisa" << "bbPesquisar" << "bbExecutar" << "bbRelatorio" << "bbSair";
    EXPECT_EQ(percurso, esperado);
    EXPECT_EQ(test::notReached(f, percurso), QStringList{});
    // The captions beside the fields, each as often as the sub-tab shows it;
    // the target lot's above the sub-tabs.
    auto rotulos = [](const QWidget* w) {
        QStringList r;
        for (const QLabel* l : w->findChildren<QLabel*>())
            r << l->text();
        return r;
    };
    EXPECT_EQ(rotulos(f.tsCtbImportarTXT).count("Informe o Lote de Destino"), 1);
    const QStringList geral = rotulos(f.tsGeral);
    const struct {
        const char* texto;
        int vezes;
    } legendas[] = {
        {"Data", 1}, {"Código da Conta", 1}, {"Valor Débito", 1},
        {"Valor Crédito", 1}, {"Histórico", 1}, {"Código Centro de Custo", 1}, {"Documento", 1},
        {"Código Contra Partida", 1}, {"Lote no Arquivo", 1}, {"Codigo Histórico", 1}, {"Casa Dec.", 2},
        {"Formato", 1}, {"Código da Empresa Processada", 1}, {"Coluna", 2}, {"Tamanho", 2},
    };
    for (const auto& l : legendas)
        EXPECT_EQ(geral.count(QString::fromUtf8(l.texto)), l.vezes) << l.texto;
    // The two "Casa Dec." read by where they stand: each on its amount's row,
    // past its width, the debit's before the credit's field.
    AbaImportarTexto& aba = AbaTexto(f);
    for (auto [tamanho, casas] : {std::pair{aba.edTxtDebTam, aba.EdCasasDebitos},
                                  std::pair{aba.edTxtCredTam, aba.EdCasasCredito}}) {
        SCOPED_TRACE(casas->objectName().toStdString());
        EXPECT_EQ(casas->y(), tamanho->y());
        EXPECT_GT(casas->x(), tamanho->x());
    }
    EXPECT_LT(aba.EdCasasDebitos->x(), aba.edTxtCredCol->x());
    EXPECT_EQ(AbaTexto(f).CkLancamentoUmaLinha->text(),
              "Partida (Débito) e Contra (Crédito) com o mesmo valor em apenas uma linha");
    QDir().mkpath(CTB_SCREENSHOT_DIR);
    EXPECT_TRUE(f.grab().save(QString(CTB_SCREENSHOT_DIR) + "/rotina_mensal_importar_texto.png"));

    layout(f);
    const QString caminho = arquivo({Linha{}});
    f.edTxtLote->setText(" 900 ");
    driver.expectOpenFile(caminho);
    driver.expectWarning(Resultado(1, 0));
    f.bbExecutar->click();
    driver.verify();
    EXPECT_EQ(contar("select count(*) from ACBM19LC where LCLOTE = 900"), 1);
}

// A layout that cannot be written is said, by the button and on close; the
// window still closes.
TEST_F(ImportarTextoTest, ALayoutThatCannotBeWrittenIsSaidSo)
{
    TfmCtbRotinaMensal& f = abrir();
    // A folder where the file should be.
    ASSERT_TRUE(QDir().mkpath(ArquivoLayoutTexto()));
    const QString aviso = QStringLiteral("Não foi possível gravar o arquivo %1.").arg(ArquivoLayoutTexto());
    driver.expectError(aviso);
    AbaTexto(f).sbTxtSalvar->click();
    driver.verify();
    driver.expectWarning(aviso);
    f.Close();
    driver.verify();
    EXPECT_FALSE(fmCtbRotinaMensal);
}
