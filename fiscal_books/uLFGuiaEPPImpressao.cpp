/*
 * Builds the printed forms of the EPP guide as report layouts: the full guide in two variants,
 * with boxes of values and a movement section with totals, and a simplified one with boxes alone.
 * ImpressaoGuiaEPP opens the movement query, then picks the layout for the requested form. Each
 * layout sets up the page, adds the header and stacks boxes described as plain data. Most values
 * are bound to data set columns or to lambdas that run at print time, so both data sets must
 * outlive the report. The guide must already be on its row, since the starting page number is read
 * during layout.
 */
#include "uLFGuiaEPPImpressao.h"

#include "Field.h"
#include "PtBr.h"
#include "Query.h"
#include "uCtbImpDARF.h"
#include "uLFContaNosTotais.h"
#include "uLFGuiaEPPSimples.h"
#include "uValores.h"

#include <algorithm>
#include <vector>

namespace ctb::fiscal_books {

using report::Band;
using report::Box;
using report::Context;

// Used for the computed balances and the movement totals. It has more digit groups than
// FormatoValor, because a sum of many lines can outgrow a single column's amount.
const QString FormatoTotalEPP = QStringLiteral("###,###,###,###,##0.00");

namespace {

const QString FormatoValor = QStringLiteral("###,###,##0.00");

// A4 portrait, 10 mm margins: 190 mm of band.
constexpr double Largura = 190;
// Two columns of 93 with a 4 mm gap fill the band: the right one starts at 97 and ends at 97 + 93
// = 190. Changing one of these figures means changing the others.
constexpr double Coluna = 93;       // each column of boxes
constexpr double Direita = 97;      // left edge of the right-hand column
constexpr double AlturaLinha = 4;   // a row of a box
constexpr double AlturaTitulo = 5;  // a box's heading
constexpr double LarguraValor = 28;

// A null column counts as zero, so the balances computed from several columns still give a result
// when one of them was never filled in.
Currency valorGuia(const db::DataSet& guia, const char* coluna)
{
    const db::Field& f = guia.fieldByName(QLatin1String(coluna));
    return f.isNull() ? Currency() : f.asCurrency();
}

// Null reads as 0. For EGPAGINA that leaves the numbering at page 1, and for EGLIVRO it prints
// "Livro: 0".
int inteiroGuia(const db::DataSet& guia, const char* coluna)
{
    const db::Field& f = guia.fieldByName(QLatin1String(coluna));
    return f.isNull() ? 0 : int(f.asInteger());
}

QString textoLinha(const Context& c, const char* coluna)
{
    const db::Value v = c.value(QLatin1String(coluna));
    return v.isNull() ? QString() : v.asString();
}

// A movement line's amount as the registers print it: to the cent.
Currency centavosLinha(const Context& c, const QString& coluna)
{
    const db::Value v = c.value(coluna);
    return v.isNull() ? Currency() : ug::Trunc2Casas(v.asCurrency());
}

// What a movement line that counts in no total prints in place of its figures;
// empty for one that counts.
QString rotuloLinha(const Context& c)
{
    return frame::RotuloSituacao(frame::SituacaoDoRegistro(textoLinha(c, "CANCELADO"), textoLinha(c, "COD_SIT")));
}

// One row of a box: its label and the value the guide's column or a computed
// object gives.
struct Linha {
    QString rotulo;       // label object
    QString texto;        // its caption
    QString valor;        // value object
    // The pointer is stored without copying the text, so the string must still be valid when
    // caixas reads it. A null here is what selects the computed value over a bound column.
    const char* campo;    // column of the guide; nullptr: `calculo`
    report::ReportObject::Expression calculo = {};
    bool inteiro = false;  // counts of employees, printed without places
};

struct Caixa {
    QString nome;
    QString titulo;
    std::vector<Linha> linhas;
};

// Derives both object names from the column, for example qrlaEGCREDITOOUTROS and
// qrdbEGCREDITOOUTROS. A column shown twice on one form therefore needs explicit names for its
// second appearance. Names are ASCII and go through Latin-1, while captions carry accents and must
// be read as UTF-8.
Linha coluna(const char* campo, const char* texto, bool inteiro = false)
{
    const QString c = QString::fromLatin1(campo);
    return {QStringLiteral("qrla") + c, QString::fromUtf8(texto), QStringLiteral("qrdb") + c, campo, {}, inteiro};
}

Linha calculada(const char* rotulo, const char* texto, const char* valor, report::ReportObject::Expression fn)
{
    return {QString::fromLatin1(rotulo), QString::fromUtf8(texto), QString::fromLatin1(valor), nullptr, std::move(fn)};
}

// Boxes one under another from (x, y), each framed under its heading; returns
// the y below the last.
double caixas(Band& b, db::DataSet& guia, double x, double y, double largura, const std::vector<Caixa>& lista)
{
    for (const Caixa& cx : lista) {
        // Heading, rows and 1 mm of slack: a box of four rows is 5 + 4 * 4 + 1 = 22 mm high, and
        // the next one starts 24 mm below its top.
        const double altura = AlturaTitulo + AlturaLinha * double(cx.linhas.size()) + 1;
        b.frame(cx.nome + QStringLiteral("Moldura"), {x, y, largura, altura});
        b.text(cx.nome, {x + 1, y + 0.5, largura - 2, AlturaTitulo - 1}, cx.titulo).bold().size(7.5);
        b.line(cx.nome + QStringLiteral("Regua"), x, y + AlturaTitulo, x + largura, y + AlturaTitulo, 0.1);
        double linha = y + AlturaTitulo + 0.5;
        for (const Linha& l : cx.linhas) {
            b.text(l.rotulo, {x + 1, linha, largura - LarguraValor - 2, AlturaLinha}, l.texto).size(7).cut();
            // The value sits flush against the label and 1 mm inside the frame. In a 93 mm column
            // at x = 0, the label runs from 1 to 64 and the value from 64 to 92.
            const Box caixaValor{x + largura - LarguraValor - 1, linha, LarguraValor, AlturaLinha};
            // Bound columns are tied to the guide explicitly and print with two places, or as a
            // whole number when inteiro is set. Computed rows ignore inteiro and take the wider
            // format.
            if (l.campo)
                b.field(l.valor, caixaValor, QLatin1String(l.campo), l.inteiro ? QStringLiteral("0") : FormatoValor)
                    .dataSet(guia)
                    .size(7)
                    .right();
            else
                b.expression(l.valor, caixaValor, l.calculo, FormatoTotalEPP).size(7).right();
            linha += AlturaLinha;
        }
        y += altura + 2;
    }
    return y;
}

// The book and the page at the top right of every form.
void livroEPagina(Band& b, db::DataSet& guia, const QString& pagina)
{
    // The lambda keeps a reference to the guide and reads the book number when the band prints,
    // not when the layout is built.
    b.expression(QStringLiteral("qrlaLivro"), {140, 0, 50, 4},
                 [&guia](Context&) { return db::Value(TextoLivroEPP(inteiroGuia(guia, "EGLIVRO"))); })
        .right();
    b.pageNumber(pagina, {140, 4, 50, 4}, QStringLiteral("0")).caption(QStringLiteral("Página: ")).right();
}

void periodo(Band& b, const QString& nome, Box caixa, db::DataSet& guia)
{
    b.field(nome, caixa, QStringLiteral("EGPERIODO")).dataSet(guia).caption(QStringLiteral("Período: ")).right();
}

// The page header of the full guide's forms.
void cabecalho(report::Report& r, db::DataSet& guia, const QString& pagina)
{
    Band& b = r.pageHeader(25);
    b.text(QStringLiteral("rllaEstado"), {0, 0, 120, 4}, QStringLiteral("Estadodo Rio Grande do Sul")).bold().size(9);
    b.text(QStringLiteral("rllaSecretaria"), {0, 4, 120, 4}, QStringLiteral("Secretaria da Fazenda")).size(8);
    b.text(QStringLiteral("rllaDepartamento"), {0, 8, 120, 4}, QStringLiteral("Departamento da Receita Pública Estadual"))
        .size(8);
    b.text(QStringLiteral("rllaTitulo"), {30, 12.5, 130, 5}, QStringLiteral("Guia Informativa Simplificada"))
        .bold()
        .size(11)
        .center();
    livroEPagina(b, guia, pagina);
    b.system(QStringLiteral("rlsiData"), {140, 8, 50, 4}, report::SystemInfo::Date, QStringLiteral("dd/mm/yyyy"))
        .caption(QStringLiteral("Data: "))
        .right();
    b.system(QStringLiteral("rlsiHora"), {140, 12, 50, 4}, report::SystemInfo::Time, QStringLiteral("hh:mm:ss"))
        .caption(QStringLiteral("Hora: "))
        .right();
    b.field(QStringLiteral("rldbCNPJ"), {0, 18.5, 50, 4}, QStringLiteral("paCNPJ"))
        .dataSet(guia)
        .caption(QStringLiteral("CNPJ: "));
    b.field(QStringLiteral("rldbRazao"), {50, 18.5, 110, 4}, QStringLiteral("paRazao"))
        .dataSet(guia)
        .caption(QStringLiteral("Razão: "))
        .cut();
    periodo(b, QStringLiteral("rldbPeriodo"), {160, 18.5, 30, 4}, guia);
    b.line(QStringLiteral("rlshCabecalho"), 0, 23.5, Largura, 23.5, 0.3);
}

// The guide's boxes of the full guide's forms; the first form carries three
// objects more.
void caixasGuia(report::Report& r, db::DataSet& guia, bool primeiro)
{
    // The height of 10 is provisional. It is needed only to get the band to place objects on; the
    // real height is set further down, once both columns have been stacked.
    Band& b = r.title(10);
    // The lambdas below run after this function has returned, so they copy this pointer and do not
    // refer to anything local.
    auto* g = &guia;
    // The order matters: entry i names the label of count i + 2 on the form, and the print handler
    // fills it with entry i of RotulosEmpregadosImpressaoEPP. The names given by coluna are
    // replaced with these so the handler can find the labels.
    const QStringList empregados = {QStringLiteral("QRLabel8"), QStringLiteral("QRLabel7"), QStringLiteral("QRLabel13"),
                                    QStringLiteral("QRLabel12")};
    // Captioned before the period gives them their dates.
    const char* const contagens[] = {"EGNUMEROEMPREGADOS1", "EGNUMEROEMPREGADOS2", "EGNUMEROEMPREGADOS3",
                                     "EGNUMEROEMPREGADOS4"};
    const char* const numeros[] = {"02.Nº Empregados em", "03.", "04.", "05."};
    std::vector<Linha> gerais = {coluna("EGMEDIAEMPREGADOS", "01. Média Empregados do Ano Anterior", true)};
    for (int i = 0; i < 4; ++i) {
        Linha l = coluna(contagens[i], numeros[i], true);
        l.rotulo = empregados[i];
        gerais.push_back(l);
    }
    gerais.push_back(coluna("EGSAIDASANOANTERIOR", "06.Saídas de Mercadoria Ano Anterior"));
    gerais.push_back(coluna("EGSAIDASMESREFERENCIA", "07.Saídas de Mercadoria Mês referência "));

    const std::vector<Caixa> esquerda = {
        {QStringLiteral("rllaInformacoes"), QStringLiteral("Informações Gerais da EPP (Empresa)"), gerais},
        {QStringLiteral("rllaResumo"),
         QStringLiteral("Resumo das Operações e Prestações (Estabelecimento)"),
         {coluna("EGENTRADASCOMICMS", "08. Entradas com Crédito de ICMS"),
          coluna("EGENTRADASSEMICMS", "09.Entradas sem Crédito  de ICMS"),
          coluna("EGSAIDASCOMICMS", "10.Saídas com Débito de ICMS"),
          coluna("EGSAIDASSEMICMS", "11.Saídas sem Débito de ICMS")}},
        {QStringLiteral("rllaICMSMes"),
         QStringLiteral("ICMS no Mês de Referência (Estabelecimento)"),
         {coluna("EGCREDITOPORENTRADA", "12. Crédito por Entradas"),
          coluna("EGCREDITOPORENTRADAEXCLUIDA", "13.Crédito por Entradas Excluídos"),
          coluna("EGCREDITOCOMPENSADO", "14.Crédito Comp. Pgto. Indevido Per.Ant."),
          coluna("EGCREDITOOUTROS", "15.Outros Créditos"),
          coluna("EGDEBITOSAIDA", "16.Débito por Saídas e Importação"),
          coluna("EGDEBITORESP", "17.Débito Resp. Não Comp. exceto Subt.Trib."),
          coluna("EGDEBITOOUTROS", "18.Outros Débitos"),
          coluna("EGDEBITOVENC", "19.Débito Venc.Ocor.Fato Gerador Não Pag."),
          coluna("EGDEBITOPROP", "20.Pagamentos Mês Referência ICMS Próprio")}},
    };

    // Shared by two rows on the first form: the balance left after the first benefit is also the
    // base on which the second is worked out.
    auto aposDecreto = [g](Context&) { return db::Value(SaldoAposDecretoEPP(*g)); };
    // The opening row repeats the column of box 25, so it spells out its own object names instead
    // of taking those coluna would give a second time. The order of the pushes below is the
    // printed order.
    std::vector<Linha> beneficios = {
        {QStringLiteral("rllaAntesBeneficios"), QStringLiteral("Saldo Devedor Antes dos Benefícios"),
         QStringLiteral("rldbAntesBeneficios"), "EGANTESDEVEDORICMS"},
        coluna("EGBENEFICIODECRETO", "26.Benefícios Art.11, I Dec. 35.160/94"),
        calculada("rllaAposDecreto", "Saldo Devedor Depois Benefício Art.11, I:", "QRDBText24", aposDecreto),
    };
    if (primeiro)
        beneficios.push_back(calculada("rllaBaseDesconto", "Base do Benefício Art.11, II:", "QRDBText30", aposDecreto));
    Linha faixa = coluna("EGBENEFICIODESCONTO", "27.Benefícios Art.11, II ");
    // The handler at the end looks this label up by name to write the range and its discount, so
    // the name must match there.
    faixa.rotulo = QStringLiteral("QRLabel40");
    beneficios.push_back(faixa);
    beneficios.push_back(calculada("rllaAposDesconto", "Saldo Devedor Depois Benefício Art. 11, II", "QRDBText32",
                                   [g](Context&) { return db::Value(SaldoAposDescontoEPP(*g)); }));
    if (primeiro) {
        // Box 28, the further benefit the calculation also takes off (29 = 25 - 26 -
        // 27 - 28); captioned without the window's sample employees and discount,
        // which are not this guide's.
        Linha outros = coluna("EGBENEFICIOOUTROS", "28.Benefícios Art.11, II");
        outros.rotulo = QStringLiteral("QRLabel42");
        outros.valor = QStringLiteral("QRDBText33");
        beneficios.push_back(outros);
    }

    const std::vector<Caixa> direita = {
        {QStringLiteral("rllaAntes"),
         QStringLiteral("Apuração ICMS - I - Antes dos Benefícios (Estabelecimento)"),
         {coluna("EGANTESCREDITOANTERIOR", "21. Saldo Credor de Períodos Anterior"),
          coluna("EGANTESATUALIZACAOMONETARIA", "22. Atualização Monetária Saldo Credor Anterior"),
          coluna("EGANTESCREDITONAOCOMPENSADO", "23. Crédito Não Compensado a Transportar"),
          coluna("EGANTESCREDITOTRANSPORTAR", "24. Saldo Credor a Transportar"),
          coluna("EGANTESDEVEDORICMS", "25. Saldo Devedor - ICMS Próprio")}},
        {QStringLiteral("rllaBeneficios"), QStringLiteral("Cálculo dos Benefícios (Estabelecimento)"), beneficios},
        {QStringLiteral("rllaApos"),
         QStringLiteral("Cálculo dos Benefícios (Estabelecimento)"),
         {coluna("EGAPOSDEVEDORICMS", "29. Saldo Devedor Depois dos Benefícios"),
          coluna("EGAPOSDEVEDORDIFERIDO", "30.Saldo Dev. Diferido no Mês Anterior"),
          coluna("EGAPOSATUALIZACAOMONETARIA", "31.Atualiz. Monetária Saldo Dev. Dif. Mês Ant."),
          coluna("EGAPOSICMSNAOCOMPENSADO", "32.ICMS a Recolher Prop. Resp. Não Comp."),
          coluna("EGAPOSICMSPROPRIO", "33.Saldo Dev. Dif. a Transp. - ICMS Próp."),
          coluna("EGAPOSICMSSUBSTITUICAO", "34.ICMS a Recolher Subst. Trib.")}},
    };

    // The columns are stacked independently and each call returns where its own column ended. The
    // table that follows continues from the right-hand one.
    const double fimEsquerda = caixas(b, guia, 0, 0, Coluna, esquerda);
    double y = caixas(b, guia, Direita, 0, Largura - Direita, direita);

    // "ICMS a Recolher": the month's own row, four rows left for the user.
    const double larguraTabela = Largura - Direita;
    const double colunas[] = {Direita + 1, Direita + 17, Direita + 62};
    // Six rows, one of headings and five numbered: 5 + 4 * 6 + 1 = 30 mm.
    const double alturaTabela = AlturaTitulo + AlturaLinha * 6 + 1;
    b.frame(QStringLiteral("rlshRecolher"), {Direita, y, larguraTabela, alturaTabela});
    b.text(QStringLiteral("rllaRecolher"), {Direita + 1, y + 0.5, larguraTabela - 2, AlturaTitulo - 1},
           QStringLiteral("ICMS a Recolher"))
        .bold()
        .size(7.5);
    double linha = y + AlturaTitulo + 0.5;
    b.text(QStringLiteral("rllaRecolherData"), {colunas[0] + 7, linha, 16, AlturaLinha}, QStringLiteral("Data")).size(7).bold();
    b.text(QStringLiteral("rllaRecolherProprio"), {colunas[1], linha, 44, AlturaLinha},
           QStringLiteral("Próp.Resp.Não Compensado"))
        .size(7)
        .bold()
        .right();
    b.text(QStringLiteral("rllaRecolherST"), {colunas[2], linha, 30, AlturaLinha}, QStringLiteral("Subst.Trib."))
        .size(7)
        .bold()
        .right();
    // The row position advances before drawing, which skips the heading row. Each rule is drawn at
    // the top of its row, so the first one separates the headings from row 1.
    for (int i = 1; i <= 5; ++i) {
        linha += AlturaLinha;
        b.text(QStringLiteral("rllaRecolher%1").arg(i), {colunas[0], linha, 7, AlturaLinha},
               QStringLiteral("%1º").arg(i))
            .size(7);
        b.line(QStringLiteral("rlshRecolher%1").arg(i), Direita, linha, Largura, linha, 0.1);
    }
    // Goes back to numbered row 1, just below the headings, for the values of the month. The
    // fields have names of their own because two of these columns already appear in the boxes
    // above.
    linha = y + AlturaTitulo + 0.5 + AlturaLinha;
    b.field(QStringLiteral("rldbRecolherData"), {colunas[0] + 7, linha, 16, AlturaLinha}, QStringLiteral("EGPERIODO"))
        .dataSet(guia)
        .size(7);
    b.field(QStringLiteral("rldbRecolherProprio"), {colunas[1], linha, 44, AlturaLinha},
            QStringLiteral("EGAPOSDEVEDORICMS"), FormatoValor)
        .dataSet(guia)
        .size(7)
        .right();
    b.field(QStringLiteral("rldbRecolherST"), {colunas[2], linha, 30, AlturaLinha},
            QStringLiteral("EGAPOSICMSSUBSTITUICAO"), FormatoValor)
        .dataSet(guia)
        .size(7)
        .right();
    y += alturaTabela + 2;
    // The band must hold the taller column, or the boxes would run into the movement. On the first
    // form the left side ends at 104 mm and the right at 128; on the second, with two rows fewer
    // in the benefits box, the right ends at 120.
    r.title(std::max(fimEsquerda, y));

    // The texts the guide's period and range give.
    b.beforePrint = [g, empregados](report::BandPrint& bp) {
        const db::Field& periodo = g->fieldByName(QStringLiteral("EGPERIODO"));
        if (!periodo.isNull()) {
            const QStringList rotulos = RotulosEmpregadosImpressaoEPP(periodo.asDate());
            for (int i = 0; i < 4; ++i)
                bp.object(empregados[i]).setText(rotulos[i]);
        }
        bp.object(QStringLiteral("QRLabel40"))
            .setText(RotuloFaixaImpressaoEPP(inteiroGuia(*g, "EFCODIGO"), valorGuia(*g, "efDesconto")));
    };
}

// Column positions of the movement: the first row's, then the second's.
constexpr double Linha1[] = {0, 18, 34, 50, 58, 70, 77, 140};
constexpr double Linha2[] = {0, 40, 48, 76, 104, 132, 160};
constexpr double LarguraMovimento = 28;

// The movement of the month and its totals; `ocultar` hides the three bands (F3).
void movimento(report::Report& r, db::DataSet& guia, db::DataSet& mov, const QString& secao, bool ocultar)
{
    auto& s = r.addSection(secao, &mov, 8);
    // Captures the flag by value because the bands call it at print time. Only visibility changes:
    // the bands, fields and totals are declared the same way whether or not the movement is shown.
    auto esconder = [ocultar](report::BandPrint& bp) {
        if (ocultar)
            bp.setVisible(false);
    };

    Band& cab = s.header(13, true);
    // The section runs over the movement, so a column of the guide has to name its data set here,
    // unlike the detail fields below.
    cab.field(QStringLiteral("rldbMovPeriodo"), {0, 0.5, 40, 4}, QStringLiteral("EGPERIODO"))
        .caption(QStringLiteral("Período: "))
        .dataSet(guia);
    cab.text(QStringLiteral("rllaMovCab1"), {0, 4.5, Largura, 3.5},
             QStringLiteral("Data       Dcto.Inicial Dcto.Final  Série  CFiscal   UF  Emitente "))
        .bold()
        .size(7);
    cab.text(QStringLiteral("rllaMovCab2"), {0, 8, Largura, 3.5},
             QStringLiteral("               CNPJ                                 E/S                C/CR/DB ICMS     "
                            "                Outras E/S                   CR/DB Fiscal                Outros CR/DB    "
                            "Alíquota"))
        .bold()
        .size(7);
    cab.line(QStringLiteral("rlshMovCab"), 0, 12, Largura, 12, 0.2);
    cab.beforePrint = esconder;

    Band& d = s.detail();
    const char* const campos1[] = {"DATA_DOC_FIS", "NUMERO_DOCUMENTO", "A_NF", "SERIE", "CODIGO_FISCAL", "ESTADO"};
    const double largura1[] = {18, 16, 16, 8, 12, 7};
    for (int i = 0; i < 6; ++i) {
        const QString campo = QString::fromLatin1(campos1[i]);
        d.field(QStringLiteral("rldb") + campo, {Linha1[i], 0, largura1[i], 3.5}, campo,
                i == 0 ? QStringLiteral("dd/mm/yyyy") : QString())
            .size(7)
            .cut();
    }
    // The name and the CNPJ further down are chosen by the same test. They must stay in step, or a
    // row could pair the supplier's name with the other party's number.
    d.expression(QStringLiteral("rldbNomeEmitente"), {Linha1[6], 0, 62, 3.5},
                 [](Context& c) {
                     const bool fornecedor =
                         EmitenteFornecedorEPP(textoLinha(c, "TIPO_MOVIMENTO_ESC"), textoLinha(c, "TIPO_OP"));
                     return db::Value(textoLinha(c, fornecedor ? "FNOME" : "NOME"));
                 })
        .size(7)
        .cut();
    d.field(QStringLiteral("rldbSAUX3"), {Linha1[7], 0, Largura - Linha1[7], 3.5}, QStringLiteral("SAUX3")).size(7).cut();
    d.expression(QStringLiteral("rldbCNPJEmitente"), {Linha2[0], 4, 38, 3.5},
                 [](Context& c) {
                     const bool fornecedor =
                         EmitenteFornecedorEPP(textoLinha(c, "TIPO_MOVIMENTO_ESC"), textoLinha(c, "TIPO_OP"));
                     return db::Value(textoLinha(c, fornecedor ? "FCNPJ_CIC" : "CGC_CNPJ"));
                 })
        .size(7);
    d.field(QStringLiteral("rldbTIPO_MOVIMENTO_ESC"), {Linha2[1], 4, 6, 3.5}, QStringLiteral("TIPO_MOVIMENTO_ESC")).size(7);
    // Each amount in the registers' cents, so the totals below add what the rows print.
    const char* const valores[] = {"BASE_CALCULO", "VL_OUTRAS", "VL_ICMS", "VL_ISENTO", "ALIQ_ICMS"};
    // Two lines of 0.004 print as 0.00 each and add up to 0.00. Summing the raw columns would give
    // 0.008, a total the printed rows do not explain.
    for (int i = 0; i < 4; ++i) {
        const QString campo = QString::fromLatin1(valores[i]);
        d.expression(QStringLiteral("rldb") + campo, {Linha2[i + 2], 4, LarguraMovimento, 3.5},
                     [campo](Context& c) { return db::Value(centavosLinha(c, campo)); }, FormatoValor)
            .size(7)
            .right();
    }
    d.field(QStringLiteral("rldbALIQ_ICMS"), {Linha2[6], 4, 20, 3.5}, QStringLiteral("ALIQ_ICMS"), FormatoValor)
        .size(7)
        .right();
    // A line that counts nowhere shows its label in place of its figures, as the
    // registers print it; each print starts from the design.
    d.text(QStringLiteral("rllaSituacao"), {Linha2[2], 4, Largura - Linha2[2], 3.5}, QString())
        .size(7)
        .bold()
        .center()
        .hidden();
    d.beforePrint = [esconder](report::BandPrint& bp) {
        esconder(bp);
        const QString rotulo = rotuloLinha(bp);
        if (rotulo.isEmpty())
            return;
        for (const char* campo : {"BASE_CALCULO", "VL_OUTRAS", "VL_ICMS", "VL_ISENTO", "ALIQ_ICMS"})
            bp.object(QStringLiteral("rldb") + QLatin1String(campo)).setVisible(false);
        bp.object(QStringLiteral("rllaSituacao")).setVisible(true);
        bp.object(QStringLiteral("rllaSituacao")).setText(rotulo);
    };

    // The eight running totals: entries ("E" in any case) and every other line,
    // of the lines that count.
    const char* const somas[] = {"Base", "Out", "Icms", "Isento"};
    Band& rod = s.footer(10);
    rod.line(QStringLiteral("rlshMovRod"), 0, 0.5, Largura, 0.5, 0.2);
    rod.text(QStringLiteral("rllaTotalSaidas"), {0, 1, 70, 3.5}, QStringLiteral("Totalizador - Saídas")).bold().size(7);
    rod.text(QStringLiteral("rllaTotalEntradas"), {0, 5, 70, 3.5}, QStringLiteral("                     Entradas"))
        .bold()
        .size(7);
    for (int i = 0; i < 4; ++i) {
        const QString campo = QString::fromLatin1(valores[i]);
        // The sum and the object that prints it share one name, such as qrlaSBase for exits or
        // qrlaEBase for entries. Entries go on the second row, at 5 mm, next to their caption.
        for (const bool entrada : {false, true}) {
            const QString nome = QLatin1String(entrada ? "qrlaE" : "qrlaS") + QLatin1String(somas[i]);
            r.sum(nome, d, [campo](Context& c) { return centavosLinha(c, campo); }).where([entrada](Context& c) {
                // Comparing the test with the flag puts each counting line in exactly one of the
                // two groups. A line with an empty movement type is not an entry, so it is added
                // to the exits.
                return rotuloLinha(c).isEmpty() && EntradaEPP(textoLinha(c, "TIPO_MOVIMENTO_ESC")) == entrada;
            });
            rod.sum(nome, {Linha2[i + 2], entrada ? 5.0 : 1.0, LarguraMovimento, 3.5}, nome, FormatoTotalEPP)
                .size(7)
                .bold()
                .right();
        }
    }
    rod.beforePrint = esconder;
}

void pagina(report::Report& r, const QString& titulo, const db::DataSet& guia)
{
    r.setTitle(titulo);
    r.setPage(report::PageSetup::a4().margins(10, 10, 10, 10));
    r.setFont({QStringLiteral("Arial"), 8});
    // Read while the layout is being built, so the guide has to be open and on its row before any
    // layout function is called.
    r.setFirstPageNumber(PaginaImpressaoEPP(1, inteiroGuia(guia, "EGPAGINA")));
}

// The two full forms differ in the name of the page number object, the name of the movement
// section, the extra benefit rows and whether the movement can be hidden. A change to anything
// else here affects both.
void guiaCompleta(report::Report& r, db::DataSet& guia, db::DataSet& mov, bool primeiro, bool ocultar)
{
    pagina(r, QStringLiteral("Guia Informativa de EPP"), guia);
    cabecalho(r, guia, primeiro ? QStringLiteral("QRSysData3") : QStringLiteral("RLSystemInfo1"));
    caixasGuia(r, guia, primeiro);
    movimento(r, guia, mov, primeiro ? QStringLiteral("qrbnLancamentos") : QStringLiteral("rlbnMov"), ocultar);
}

}  // namespace

QString TextoLivroEPP(int livro) { return QStringLiteral("Livro: ") + QString::number(livro); }

// Continues the numbering of the bound book: with a guide page of 5, page 1 prints as 5 and page 2
// as 6. A guide page of 0 or 1 leaves the number unchanged.
int PaginaImpressaoEPP(int pagina, int paginaGuia) { return paginaGuia > 1 ? pagina + paginaGuia - 1 : pagina; }

QStringList RotulosEmpregadosImpressaoEPP(const QDate& periodo)
{
    // Starts from the day before the period and steps by whole months from two back to one ahead.
    // For 01/05/2024 the base is 30/04/24, giving 29/02/24, 30/03/24, 30/04/24 and 30/05/24. The
    // day of the month is kept and is shortened only where the month lacks it, as in February.
    const QDate vespera = periodo.addDays(-1);
    QStringList out;
    for (int meses = -2; meses <= 1; ++meses)
        out << QStringLiteral("Nº Empregados em ") + ptbr::formatDate(vespera.addMonths(meses), QStringLiteral("dd/mm/yy"));
    return out;
}

QString RotuloFaixaImpressaoEPP(int faixa, Currency desconto) { return QStringLiteral("27.") + RotuloFaixaEPP(faixa, desconto); }

// Box 25 less box 26. With 1000.00 due and a benefit of 200.00 it gives 800.00, and a discount of
// 100.00 in box 27 then brings SaldoAposDescontoEPP to 700.00. Nothing is clamped, so benefits
// larger than the balance yield a negative figure.
Currency SaldoAposDecretoEPP(const db::DataSet& guia)
{
    return valorGuia(guia, "EGANTESDEVEDORICMS") - valorGuia(guia, "EGBENEFICIODECRETO");
}

Currency SaldoAposDescontoEPP(const db::DataSet& guia)
{
    return SaldoAposDecretoEPP(guia) - valorGuia(guia, "EGBENEFICIODESCONTO");
}

// The movement type decides when it is exactly "E" or "S"; the operation type is consulted only
// for other values. So type "S" with operation "5" is still not a supplier, while an empty type
// with operation "5" is.
bool EmitenteFornecedorEPP(const QString& tipoMovimento, const QString& tipoOperacao)
{
    if (tipoMovimento == u"E")
        return true;
    if (tipoMovimento == u"S")
        return false;
    return tipoOperacao == u"5" || tipoOperacao == u"A" || tipoOperacao == u"D";
}

// Ignores case, unlike EmitenteFornecedorEPP, so the two tests are not interchangeable: a line of
// type "e" is totalled as an entry, but its issuer is chosen by the operation type.
bool EntradaEPP(const QString& tipoMovimento) { return tipoMovimento.toUpper() == u"E"; }

void LayoutLFGuiaEPPImpressao(report::Report& r, db::DataSet& quLFGuiaEPP, db::DataSet& quRelLancamento)
{
    guiaCompleta(r, quLFGuiaEPP, quRelLancamento, true, false);
}

void LayoutRlLFGuiaEPPImpressao(report::Report& r, db::DataSet& quLFGuiaEPP, db::DataSet& quRelLancamento,
                                bool ocultarMovimento)
{
    guiaCompleta(r, quLFGuiaEPP, quRelLancamento, false, ocultarMovimento);
}

void LayoutLFGuiaEPPImpressaoSimples(report::Report& r, db::DataSet& quLFGuiaEPP)
{
    db::DataSet& guia = quLFGuiaEPP;
    pagina(r, QStringLiteral("Guia de EPP Simples"), guia);

    Band& cab = r.pageHeader(22);
    cab.image(QStringLiteral("QRImage1"), {0, 0, 14, 14}, frame::LogoDARF());
    cab.text(QStringLiteral("qrlaTitulo"), {16, 1, 120, 6}, QStringLiteral("Guia de EPP Simples")).bold().size(12);
    cab.field(QStringLiteral("qrdbCNPJ"), {16, 8, 60, 4}, QStringLiteral("paCNPJ")).dataSet(guia).caption(
        QStringLiteral("CNPJ: "));
    cab.field(QStringLiteral("qrdbRazao"), {16, 12, 124, 4}, QStringLiteral("paRazao"))
        .dataSet(guia)
        .caption(QStringLiteral("Razão: "))
        .cut();
    livroEPagina(cab, guia, QStringLiteral("QRSysData1"));
    periodo(cab, QStringLiteral("qrdbPeriodo"), {140, 8, 50, 4}, guia);
    cab.line(QStringLiteral("qrshCabecalho"), 0, 17, Largura, 17, 0.3);

    // The boxes of the simplified window, page by page, one column.
    std::vector<Caixa> lista;
    for (const PaginaGuiaEPP& p : PaginasGuiaEPPSimples()) {
        // The first two characters of the page's name are replaced by the qrla prefix to form the
        // name of the box's heading.
        Caixa cx{QStringLiteral("qrla") + QLatin1String(p.nome).mid(2), QString::fromUtf8(p.legenda), {}};
        for (const ColunaGuiaEPP& c : p.colunas)
            cx.linhas.push_back(coluna(c.campo, c.rotulo,
                                       guia.fieldByName(QLatin1String(c.campo)).dataType() != db::FieldType::Numeric));
        lista.push_back(std::move(cx));
    }
    Band& b = r.title(10);
    // The boxes are placed first, because the height they return is what the title band needs.
    r.title(caixas(b, guia, 0, 0, Largura, lista));
}

// Takes ownership of the movement query, which must not be null, and keeps it for the report that
// reads from it. The guide is only borrowed, so the caller has to keep it alive until printing is
// done.
ImpressaoGuiaEPP::ImpressaoGuiaEPP(FormularioEPP formulario, db::DataSet& quLFGuiaEPP,
                                   std::unique_ptr<db::Query> quRelLancamento)
    : m_movimento(std::move(quRelLancamento)),
      m_relatorio(formulario == FormularioEPP::Primeiro       ? QStringLiteral("qrLFGuiaEPPImpressao")
                  : formulario == FormularioEPP::Simplificado ? QStringLiteral("qrLFGuiaEPPImpressaoSimples")
                                                              : QStringLiteral("rlLFGuiaEPPImpressao"))
{
    // Opened for every form, the simplified one included, although that layout does not use the
    // movement.
    m_movimento->open();
    switch (formulario) {
    case FormularioEPP::Primeiro:
        LayoutLFGuiaEPPImpressao(m_relatorio, quLFGuiaEPP, *m_movimento);
        break;
    case FormularioEPP::Segundo:
    // Both variants share one layout and one report name; only the flag that hides the movement
    // bands differs.
    case FormularioEPP::SegundoSemMovimento:
        LayoutRlLFGuiaEPPImpressao(m_relatorio, quLFGuiaEPP, *m_movimento,
                                   formulario == FormularioEPP::SegundoSemMovimento);
        break;
    case FormularioEPP::Simplificado:
        LayoutLFGuiaEPPImpressaoSimples(m_relatorio, quLFGuiaEPP);
        break;
    }
}

// Defined here, where Query.h is included, because destroying the owned query requires its
// complete type.
ImpressaoGuiaEPP::~ImpressaoGuiaEPP() = default;

}  // namespace ctb::fiscal_books
