/*
 * Fills, shows and prints the DARF payment form. Two entry points share one form: ImprimirDARF
 * writes the fields from its arguments, while MostrarDARFApuracao leaves them to FormShow, which
 * reads the current assessment row and its payable title. The origin set by PrepararAbertura
 * decides which of the two fills applies and which message is printed, so it has to be set before
 * the form is shown. The preview button copies what the fields hold at that moment, user edits
 * included, into the print form.
 */
#include "uCtbDARF.h"

#include "Controls.h"
#include "Guard.h"
#include "PtBr.h"
#include "Udatamod.h"
#include "uCtbImpDARF.h"
#include "uDados.h"
#include "uDataCtb.h"
#include "uCtbDatasDARF.h"
#include "uMensagens.h"

#include <QPixmap>
#include <QRegularExpression>
#include <cstring>

namespace ctb::frame {

// The one instance both entry points reuse; it is created by whichever runs first.
ui::FormVar<TfmDARF> fmDARF;

namespace {

const QString FormatoValor = QStringLiteral("###,###,##0.00");
const QString MascaraData = QStringLiteral("!99/99/9999;1;_");

// Field 04's line names where the revenue codes are published.
const char* const Instrucoes =
    "01 - NOME / TELEFONE: nome ou razão social e telefone do contribuinte.\n"
    "02 - PERÍODO DE APURAÇÃO: data do fato gerador ou último dia do período de apuração (DD/MM/AAAA).\n"
    "03 - NÚMERO DO CPF OU CNPJ: CNPJ do estabelecimento ou CPF do contribuinte.\n"
    "04 - CÓDIGO DA RECEITA: código do tributo, conforme a Agenda Tributária na página da Receita Federal "
    "(www.gov.br/receitafederal/pt-br/assuntos/agenda-tributaria).\n"
    "05 - NÚMERO DE REFERÊNCIA: somente quando indicado pela Receita Federal (número do processo ou do débito).\n"
    "06 - DATA DE VENCIMENTO: data em que o tributo vence (DD/MM/AAAA).\n"
    "07 - VALOR DO PRINCIPAL: valor do tributo devido, sem multa e juros.\n"
    "08 - VALOR DA MULTA: multa de mora ou de ofício, quando houver.\n"
    "09 - VALOR DOS JUROS E / OU ENCARGOS DL - 1.025/69: juros de mora e encargos, quando houver.\n"
    "10 - VALOR TOTAL: soma dos campos 07, 08 e 09.\n"
    "11 - AUTENTICAÇÃO BANCÁRIA: reservado ao agente arrecadador; não preencher.";

// Order matters: entry 0 labels ed01, and entries 1 to 9 are paired by position with the
// constructor's campos array.
const char* const Legendas[] = {
    "01 NOME / TELEFONE",
    "02 PERÍODO DE APURAÇÃO",
    "03 NÚMERO DO CPF OU CNPJ",
    "04 CÓDIGO DA RECEITA",
    "05 NÚMERO DE REFERÊNCIA",
    "06 DATA DE VENCIMENTO",
    "07 VALOR DO PRINCIPAL",
    "08 VALOR DA MULTA",
    "09 VALOR DOS JUROS E / OU ENCARGOS DL - 1.025/69",
    "10 VALOR TOTAL",
};

// What a field prints: its trimmed text; nothing for a date never typed.
QString textoCampo(const ui::MaskEdit& campo)
{
    // A field without a mask is read as it stands; a masked one is first asked whether it is
    // blank, so an untouched date prints as empty text.
    if (campo.editMask().isEmpty())
        return campo.text().trimmed();
    return campo.isBlank() ? QString() : campo.storedText().trimmed();
}

// Keeps a null column apart from a real date, so that EscreverDataDARF can blank the field for it.
std::optional<QDate> dataDe(const db::Field& f)
{
    if (f.isNull())
        return std::nullopt;
    return f.asDate();
}

// Field 02 or 06 as "dd/mm/yyyy"; nothing leaves it blank.
void EscreverDataDARF(ui::MaskEdit& campo, const std::optional<QDate>& data)
{
    campo.setStoredText(data ? ptbr::formatDate(*data, QStringLiteral("dd/mm/yyyy")) : QString());
}

}  // namespace

TfmDARF::TfmDARF() : Form(QStringLiteral("fmDARF"))
{
    setCaption(QStringLiteral("Formulário de Preenchimento DARF"));
    setBorderStyle(ui::BorderStyle::Dialog);
    setMinimizeButton(true);
    setFormStyle(ui::FormStyle::StayOnTop);
    setPosition(ui::Position::DesktopCenter);
    // Closing only hides the form, so its fields keep their values until the next opening;
    // PrepararAbertura clears those that no opening fills.
    setDefaultCloseAction(ui::CloseAction::Hide);
    setClientSize(687, 360);

    imgLogo = new ui::Label(QStringLiteral("imgLogo"), QString(), this);
    imgLogo->setGeometry(8, 8, 48, 47);
    imgLogo->setScaledContents(true);
    imgLogo->setPixmap(QPixmap::fromImage(LogoDARF()));
    // The three titles land at 6, 22 and 38, which leaves topo at 54 for the large DARF label
    // below them.
    int topo = 6;
    for (const char* titulo : {"MINISTÉRIO DA FAZENDA", "SECRETARIA DA RECEITA FEDERAL DO BRASIL",
                               "Documento de Arrecadação de Receitas Federais"}) {
        auto* l = new QLabel(QString::fromUtf8(titulo), this);
        QFont pequena = l->font();
        pequena.setPointSizeF(7.5);
        l->setFont(pequena);
        l->setGeometry(64, topo, 274, 16);
        topo += 16;
    }
    auto* darf = new QLabel(QStringLiteral("DARF"), this);
    darf->setGeometry(64, topo, 274, 26);
    QFont grande = darf->font();
    grande.setPointSize(grande.pointSize() + 6);
    grande.setBold(true);
    darf->setFont(grande);

    auto* legenda01 = new QLabel(QString::fromUtf8(Legendas[0]), this);
    legenda01->setGeometry(8, 82, 330, 18);
    ed01 = new ui::Edit(QStringLiteral("ed01"), this);
    ed01->setGeometry(8, 100, 330, 24);

    Memo1 = new ui::Memo(QStringLiteral("Memo1"), this);
    Memo1->setGeometry(8, 132, 330, 220);
    Memo1->setReadOnly(true);
    Memo1->setText(QString::fromUtf8(Instrucoes));

    ma02 = new ui::MaskEdit(QStringLiteral("ma02"), MascaraData, this);
    ma03 = new ui::MaskEdit(QStringLiteral("ma03"), QString(), this);
    ma04 = new ui::MaskEdit(QStringLiteral("ma04"), QString(), this);
    ma05 = new ui::MaskEdit(QStringLiteral("ma05"), QString(), this);
    ma06 = new ui::MaskEdit(QStringLiteral("ma06"), MascaraData, this);
    ce07 = new ui::CurrencyEdit(QStringLiteral("ce07"), this);
    ce08 = new ui::CurrencyEdit(QStringLiteral("ce08"), this);
    ce09 = new ui::CurrencyEdit(QStringLiteral("ce09"), this);
    ce10 = new ui::CurrencyEdit(QStringLiteral("ce10"), this);
    // Listed in field order, 02 to 10, because the loop takes each caption from Legendas[i + 1].
    QWidget* campos[] = {ma02, ma03, ma04, ma05, ma06, ce07, ce08, ce09, ce10};
    for (int i = 0; i < 9; ++i) {
        // Rows are 34 apart: the last one, i = 8, gives y = 280 and a field from 284 to 308, above
        // the button at 324.
        const int y = 8 + i * 34;
        auto* legenda = new QLabel(QString::fromUtf8(Legendas[i + 1]), this);
        legenda->setWordWrap(true);
        legenda->setGeometry(348, y, 178, 32);
        campos[i]->setGeometry(532, y + 4, 147, 24);
    }

    btVisualizar = new ui::Button(QStringLiteral("btVisualizar"), QStringLiteral("&Visualizar"), this);
    btVisualizar->setGeometry(532, 324, 147, 28);
    btVisualizar->setAutoDefault(false);  // Enter in a field does not print

    OnShow = [this] { FormShow(); };
    btVisualizar->OnClick = [this] { btVisualizarClick(); };
}

// Resets fields 05, 08 and 09, which neither opening fills, so that a reference, fine or interest
// typed for an earlier DARF does not carry over. It must run before PreencherApuracao, whose total
// adds 08 and 09.
void TfmDARF::PrepararAbertura(Origem origem)
{
    m_origem = origem;
    ma05->clear();
    ce08->setValue(Currency());
    ce09->setValue(Currency());
}

void TfmDARF::FormShow()
{
    // The company query has to be open before its name, phone and CNPJ are read; fields 01 and 03
    // come from it for both origins.
    ug::dmGlobal->AbreEmpresa();
    const db::Query& empresa = ug::dmGlobal->quEmpresa;
    ed01->setText(empresa.fieldByName(QStringLiteral("NOME")).asString() + QStringLiteral(" / ")
                  + empresa.fieldByName(QStringLiteral("FONE")).asString());
    ma03->setText(empresa.fieldByName(QStringLiteral("CICCGC")).asString());
    // A withholding DARF keeps what ImprimirDARF wrote.
    if (m_origem == Origem::Apuracao)
        PreencherApuracao();
}

// Works from the row quLFApuracaoImp stands on, so the data module must exist and be placed on the
// wanted assessment before this runs.
void TfmDARF::PreencherApuracao()
{
    const db::Query& apuracao = dmCtb->quLFApuracaoImp;
    auto campo = [&](const char* nome) { return apuracao.fieldByName(QString::fromLatin1(nome)).value(); };
    EscreverDataDARF(*ma02, dataDe(apuracao.fieldByName(QStringLiteral("APDATA_FIM"))));
    // The revenue code is not in the assessment row; it is looked up through the row's tax code.
    ma04->setText(ug::CarregaDado(QStringLiteral("IMCODIGORECEITA"), QStringLiteral("ALFC30IM"),
                                  QStringLiteral("where IMCODIGO = :imcodigo"),
                                  {{QStringLiteral("imcodigo"), campo("IMCODIGO")}}));

    // The payable title generated for the assessment: its due date and value.
    db::Query& titulo = ug::dmGlobal->quGeral;
    // quGeral is a shared query of the global data module: it is closed before its SQL is replaced
    // and again once the two values are copied out, so no result is held in it.
    titulo.close();
    titulo.setSql(QStringLiteral("select DATA_VCTO, VALOR_DCTO from ACPC6001 where NUMERO_DOCUMENTO = :numero "
                                 "and PGLOCAL = :local and CODIGO_FORNECEDOR = :fornecedor "
                                 "and SEQUENCIA_DOCUMENTO = :sequencia"));
    // These four values from the assessment row together pick out the title it generated.
    titulo.setParam(QStringLiteral("numero"), campo("NUMERO_DOCUMENTO"));
    titulo.setParam(QStringLiteral("local"), campo("PGLOCAL"));
    titulo.setParam(QStringLiteral("fornecedor"), campo("CODIGO_FORNECEDOR"));
    titulo.setParam(QStringLiteral("sequencia"), campo("SEQUENCIA_DOCUMENTO"));
    titulo.open();
    // With no title found these stay as they are: the due date blank, unless the window supplies
    // one, and the principal at its default.
    std::optional<QDate> vencimento;
    Currency principal;
    if (!titulo.isEmpty()) {
        vencimento = dataDe(titulo.fieldByName(QStringLiteral("DATA_VCTO")));
        principal = titulo.fieldByName(QStringLiteral("VALOR_DCTO")).asCurrency();
    }
    titulo.close();

    // The window's due date comes first; one that is no date leaves the field blank.
    if (!sDataVencimento.trimmed().isEmpty())
        vencimento = ptbr::parseDate(sDataVencimento);
    // Example: a title due 20/03/2024 with "25/03/2024" in sDataVencimento shows 25/03/2024; with
    // sDataVencimento blank, the title's date stands.
    EscreverDataDARF(*ma06, vencimento);
    ce07->setValue(principal);
    // Once, here: later edits of 07 to 09 leave the total as the user types it.
    ce10->setValue(ce07->value() + ce08->value() + ce09->value());
}

void TfmDARF::btVisualizarClick()
{
    // The print form is built at the first preview and reused, so captions are also written when
    // empty, to replace those of the previous DARF.
    if (!qrCtbDARF)
        qrCtbDARF = std::make_unique<TqrCtbDARF>();
    TqrCtbDARF& qr = *qrCtbDARF;
    // The label names are taken by position: 0 is field 01, 1 to 5 are fields 02 to 06, and 6 to 9
    // are fields 07 to 10.
    const QStringList& rotulos = TqrCtbDARF::RotulosPrimeiraVia();
    qr.SetCaption(rotulos[0], ed01->text().trimmed());
    const ui::MaskEdit* textos[] = {ma02, ma03, ma04, ma05, ma06};
    for (int i = 0; i < 5; ++i)
        qr.SetCaption(rotulos[i + 1], textoCampo(*textos[i]));
    // Example: i = 3 puts ce10, the total, into rotulos[9]. The total is printed as the field
    // holds it, not summed again here.
    const ui::CurrencyEdit* valores[] = {ce07, ce08, ce09, ce10};
    for (int i = 0; i < 4; ++i)
        qr.SetCaption(rotulos[i + 6], QStringLiteral("R$ ") + ptbr::formatNumber(valores[i]->value(), FormatoValor));

    // An assessment prints the caller's message; a withholding builds one from its document, such
    // as "Referente Documento: 123 - 1 / " followed by the CNPJ.
    const QString mensagem = m_origem == Origem::Apuracao
                                 ? sMensagem
                                 : QStringLiteral("Referente Documento: ") + sDocumento + QStringLiteral(" - ")
                                       + sComplemento + QStringLiteral(" / ") + sCNPJ;
    // The same message goes to two labels of the print form, so both have to be changed together.
    qr.SetCaption(QStringLiteral("qrlaMsg"), mensagem);
    qr.SetCaption(QStringLiteral("QRLabel46"), mensagem);

    qr.Preview();
    Close();
}

void ImprimirDARF(const QString& CodigoReceita, const QString& Documento, const QString& Complemento, Currency Valor,
                  const QDate& DataVencimento, const QDate& DataApuracao, const QString& CNPJ,
                  const QString& PeriodicidadeApuracao, const QString& PeriodicidadeVencimento)
{
    if (!fmDARF)
        ui::createForm(fmDARF);
    TfmDARF& f = *fmDARF;
    // Comes before the fields are written and the form is shown: with the origin at Retencao,
    // FormShow adds only the company's data and leaves the values below alone.
    f.PrepararAbertura(TfmDARF::Origem::Retencao);
    // "A" goes with the assessment date and its periodicity, "V" further down with the due date
    // and its own; swapping a pair would fill fields 02 and 06 from the wrong date.
    EscreverDataDARF(*f.ma02, CalcularDatasDARF(QStringLiteral("A"), PeriodicidadeApuracao, DataApuracao));
    f.ma04->setText(CodigoReceita);
    EscreverDataDARF(*f.ma06, CalcularDatasDARF(QStringLiteral("V"), PeriodicidadeVencimento, DataVencimento));
    f.ce07->setValue(Valor);
    f.ce10->setValue(f.ce07->value());  // the amount as field 07 shows it
    f.sDocumento = Documento;
    f.sComplemento = Complemento;
    f.sCNPJ = CNPJ;
    // A form already on screen takes the new values in place, without a second modal run.
    if (!f.isVisible())
        f.ShowModal();
}

void MostrarDARFApuracao(const QString& sMensagem, const QString& sDataVencimento)
{
    CriarDataCtb();  // the assessment is read from the data module
    if (!fmDARF)
        ui::createForm(fmDARF);
    TfmDARF& f = *fmDARF;
    // Both texts are stored before the form is shown, since FormShow reads the due date and the
    // preview button later reads the message.
    f.sMensagem = sMensagem;
    f.sDataVencimento = sDataVencimento;
    f.PrepararAbertura(TfmDARF::Origem::Apuracao);
    // Showing a visible window only brings it forward: the fill runs here instead.
    if (f.isVisible())
        f.FormShow();
    f.Show();
}

}  // namespace ctb::frame
