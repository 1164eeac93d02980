// Export layout 2: the Domínio file of the tab "Exportar Lançamentos".

#include "uCtbRotinaMensalDominio.h"

#include "Abort.h"
#include "Messages.h"
#include "Statement.h"
#include "Udatamod.h"
#include "uArquivoDominio.h"
#include "uArquivoExportacao.h"
#include "uExportacaoSelecao.h"
#include "uMensagens.h"
#include "uPesquisa.h"

#include <algorithm>

namespace ctb::monthly_routines {

namespace {

const QString kEntrada = QStringLiteral("Entrada de Dados");
const QString kValidacao = QStringLiteral("Validação de contas.");
constexpr int kLarguraCodigo = 7;

// One "Entrada de Dados" box starting from its default; a cancel ends the export.
QString perguntar(const QString& prompt, const QString& padrao)
{
    QString valor = padrao;
    if (!ui::msg::inputQuery(kEntrada, prompt, valor))
        throw Abort();
    return valor;
}

// Asked again, after the list of valid answers, until the answer starts with one.
QString escolher(const QString& prompt, const QString& padrao, const QStringList& validos, const QString& ajuda,
                 const QString& lista)
{
    const int largura = int(validos.front().size());
    for (;;) {
        const QString codigo = perguntar(prompt, padrao).left(largura);
        if (validos.contains(codigo))
            return codigo;
        ug::MostraAvisoExtenso(ajuda, lista, false, QStringLiteral("Confirmação"));
    }
}

// The active company's CNPJ, digits and whatever else it holds but its punctuation.
QString cnpjEmpresa()
{
    ug::dmGlobal->AbreEmpProc();
    db::Query& empresa = ug::dmGlobal->quEmpProc;
    if (empresa.isEmpty())
        return {};
    QString cnpj = empresa.fieldByName(QStringLiteral("PAEMPCNPJ")).asString();
    for (const QChar c : {u'.', u'-', u'/'})
        cnpj.remove(c);
    return cnpj;
}

// Both accounts of a row with their codes in the outside system, up to the
// "where".
const QString kContas = QStringLiteral(
    "from ACBM19LC l left join ACBC15PC c on c.PACODIGO = l.PACODIGO and c.PCCODIGO = l.PCCODIGO "
    "left join ACBC15PC p on p.PACODIGO = l.PACODIGO and p.PCCODIGO = l.LCCONTRAPARTIDA");

// The rows of the period whose account or contra-account has no export code,
// grouped by the two accounts. A row naming no contra-account is a leg, not an
// account without code: the list of legs names it, with the legs of the other side.
QString sqlValidacao(const Selecao& sel)
{
    // The accounts and their codes first, where the window shows them without scrolling.
    return QStringLiteral("select l.PCCODIGO as CONTA, c.PCCODIGOEXPORTACAO as EXPORTACAO, "
                          "l.LCCONTRAPARTIDA as CONTRAPARTIDA, p.PCCODIGOEXPORTACAO as EXPORTACAO_CONTRAPARTIDA, "
                          "c.PCDESCRICAO as DESCRICAO, p.PCDESCRICAO as DESCRICAO_CONTRAPARTIDA ") +
           kContas + QStringLiteral(" where ") + sel.condicao() +
           QStringLiteral(" and coalesce(l.LCVALORDEBITO, 0) <> 0 and (coalesce(trim(c.PCCODIGOEXPORTACAO), '') = '' "
                          "or (coalesce(l.LCCONTRAPARTIDA, 0) <> 0 and coalesce(trim(p.PCCODIGOEXPORTACAO), '') = '')) "
                          "group by 1, 2, 3, 4, 5, 6");
}

// True when the check found accounts without code and listed them.
bool contasSemCodigo(const Selecao& sel)
{
    const QString sql = sqlValidacao(sel);
    db::Statement s(ug::dmGlobal->Database1, sql);
    executar(s, sel.parametros);
    const bool achou = s.fetch();
    s.close();
    if (achou)
        ug::MostrarSQLGenerico(kValidacao, sql, sel.parametros);
    return achou;
}

// An account's code in the outside system: the export stops without one, and
// refuses one its field would cut into another account's code.
QString codigoExportacao(const db::Value& conta, const db::Value& codigo)
{
    const QString numero = QString::number(inteiro(conta));
    const QString t = codigo.isNull() ? QString() : codigo.asString().trimmed();
    if (t.isEmpty())
        ug::MostraErro(QStringLiteral("Conta Contábil [%1] sem Conta Código de Exportação Informada. Operação Cancelada.")
                           .arg(numero));
    if (t.size() > kLarguraCodigo)
        throw CampoNaoCabe(QStringLiteral("Código de Exportação da Conta %1").arg(numero), t);
    return t;
}

// The legs of the period under "Validação de contas.", by account and
// contra-account, with how many rows and which (the first ten sequences).
void MostrarPernas(const QList<PernaDominio>& pernas)
{
    db::Params parametros{{QStringLiteral("empresa"), ug::dmGlobal->iEmpresaAtiva},
                          {QStringLiteral("motivo"), QStringLiteral("Lançamento de um lado só")}};
    QStringList partes;
    for (qsizetype i = 0; i < pernas.size(); ++i) {
        const PernaDominio& p = pernas.at(i);
        QStringList sequencias;
        for (const qint64 s : p.sequencias.mid(0, 10))
            sequencias << QString::number(s);
        if (p.sequencias.size() > 10)
            sequencias << QStringLiteral("...");
        const QString n = QString::number(i);
        parametros.push_back({u'c' + n, p.conta});
        parametros.push_back({u'p' + n, p.contrapartida});
        parametros.push_back({u'n' + n, int(p.sequencias.size())});
        parametros.push_back({u's' + n, sequencias.join(QStringLiteral(", "))});
        partes << QStringLiteral(
                      "select cast(:c%1 as integer) as CONTA, c.PCCODIGOEXPORTACAO as EXPORTACAO, "
                      "cast(:p%1 as integer) as CONTRAPARTIDA, p.PCCODIGOEXPORTACAO as EXPORTACAO_CONTRAPARTIDA, "
                      "cast(:motivo as varchar(40)) as MOTIVO, cast(:n%1 as integer) as LANCAMENTOS, "
                      "cast(:s%1 as varchar(200)) as SEQUENCIAS, c.PCDESCRICAO as DESCRICAO, "
                      "p.PCDESCRICAO as DESCRICAO_CONTRAPARTIDA from RDB$DATABASE "
                      "left join ACBC15PC c on c.PACODIGO = :empresa and c.PCCODIGO = :c%1 "
                      "left join ACBC15PC p on p.PACODIGO = :empresa and p.PCCODIGO = :p%1")
                      .arg(n);
    }
    ug::MostrarSQLGenerico(kValidacao, partes.join(QStringLiteral(" union all ")), parametros);
}

}  // namespace

QList<PernaDominio> LinhasLayout02Dominio(const QDate& inicio, const QDate& fim, const QString& lote,
                                          const QString& filial, const RespostasDominio& respostas,
                                          const std::function<void(const QString&)>& escrever)
{
    escrever(ug::LinhaDominio(ug::DominioCabecalho{.empresa = respostas.empresa,
                                                   .cnpj = cnpjEmpresa(),
                                                   .inicio = inicio,
                                                   .fim = fim,
                                                   .tipoNota = respostas.tipoNota,
                                                   .sistema = respostas.sistema}));
    // Each date's rows after the last date's: the counter restarts with the date.
    // Every posting once (PorLancamento): a pair, written from its first row,
    // takes its history from its "C" row (both carry the same accounts and value).
    const Selecao sel = selecao(inicio, fim, lote, filial);
    db::Statement s(ug::dmGlobal->Database1,
                    QStringLiteral("select l.LCDATALANCAMENTO, c.PCCODIGOEXPORTACAO, p.PCCODIGOEXPORTACAO, w.HCCODIGO, "
                                   "w.LCHISTORICO, l.LCSEQUENCIA, ") +
                        kLadoDoLancamento + u' ' + kContas + PeloLado(kLadoContra) + QStringLiteral(" where ") +
                        sel.condicao() + SemOutroLado(sel) +
                        QStringLiteral(" order by l.LCDATALANCAMENTO, l.LCSEQUENCIA"));
    executar(s, sel.parametros);
    constexpr int lado = 6;
    QDate dia;
    int contador = 0;
    QList<PernaDominio> pernas;
    PorLancamento(s, 0, lado, [&](const Registro& r, Forma forma) {
        if (forma == Forma::Omitida)
            return;
        const qint64 conta = inteiro(r.at(lado + 2));
        // A batch "X" names both accounts: one side of a posting has no line.
        if (forma == Forma::Perna) {
            const qint64 contrapartida = inteiro(r.at(lado + 3));
            auto it = std::find_if(pernas.begin(), pernas.end(), [&](const PernaDominio& p) {
                return p.conta == conta && p.contrapartida == contrapartida;
            });
            if (it == pernas.end())
                it = pernas.insert(pernas.end(), PernaDominio{conta, contrapartida, {}});
            it->sequencias << inteiro(r.at(5));
            return;
        }
        const QDate data = r.at(0).asDate();
        if (data != dia) {
            dia = data;
            contador = 0;
        }
        const QString propria = codigoExportacao(r.at(lado + 2), r.at(1));
        const QString contrapartida = codigoExportacao(r.at(lado + 3), r.at(2));
        // The row's own account carries its debit, else its credit; a negative
        // amount goes the other way round.
        const LinhaOrientada o = Orientada(r, lado, forma);
        bool propriaDebitada = o.propriaDebitada;
        Currency valor = o.valor;
        if (valor.sign() < 0) {
            valor = -valor;
            propriaDebitada = !propriaDebitada;
        }
        if (ValorCentavos(valor).size() > 15)
            throw CampoNaoCabe(QStringLiteral("Valor"), ValorMilhar(valor));
        const qint64 historicoPadrao = inteiro(r.at(3));
        if (historicoPadrao < 0 || historicoPadrao > 9999999)
            throw CampoNaoCabe(QStringLiteral("Histórico Padrão"), QString::number(historicoPadrao));
        escrever(ug::LinhaDominio(ug::DominioLote{QString::number(++contador), QStringLiteral("X"), dia,
                                                  respostas.usuario}));
        escrever(ug::LinhaDominio(ug::DominioLancamento{QString::number(++contador),
                                                        propriaDebitada ? propria : contrapartida,
                                                        propriaDebitada ? contrapartida : propria, valor,
                                                        QString::number(historicoPadrao),
                                                        textoOuVazio(r.at(4)),
                                                        respostas.filial}));
    });
    s.close();
    escrever(ug::LinhaDominio(ug::DominioFim{}));
    return pernas;
}

void ExportaCTB_Layout02_Dominio(TfmCtbRotinaMensal&, const QDate& inicio, const QDate& fim, const QString& lote,
                                 const QString& filial)
{
    RespostasDominio r;
    do
        r.empresa = perguntar(QStringLiteral("Informe o Código da Empresa."), QStringLiteral("0000900")).trimmed();
    while (r.empresa.isEmpty());
    r.tipoNota = escolher(QStringLiteral("Informe o Tipo de Exportação."), QStringLiteral("01 - Contabilidade"),
                          {QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03"), QStringLiteral("04"),
                           QStringLiteral("05")},
                          QStringLiteral("Informe um dos tipos a seguir:"),
                          QStringLiteral("01 - Contabilidade\r02 - Entradas\r03 - Saídas\r04 - Serviços\r"
                                         "05 - Contabilidade - Lançamentos em lote constante \"00000\""));
    r.sistema = escolher(QStringLiteral("Informe o Sistema."), QStringLiteral("1 - Contabilidade"),
                         {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("0")},
                         QStringLiteral("Informe um dos Códigos a seguir:"),
                         QStringLiteral("1 - Contabilidade\r2 - Caixa\r0 - Outro"));
    r.filial = perguntar(QStringLiteral("Informe o código da filial ou matriz na dominio."), QStringLiteral("1"))
                   .trimmed();
    if (contasSemCodigo(selecao(inicio, fim, lote, filial)))
        return;
    r.usuario = perguntar(QStringLiteral("Informe o Nome do Usuário"), QStringLiteral("GERENTE"));

    ArquivoExportacao arquivo(CaminhoExportacao(QStringLiteral("ctb_exportacao"), QStringLiteral("ExpLanc"),
                                                QStringLiteral(".txt")));
    const QList<PernaDominio> pernas =
        LinhasLayout02Dominio(inicio, fim, lote, filial, r, [&](const QString& l) { arquivo.linha(l); });
    // The file is left unwritten: the period's postings would not add up to its entries.
    if (!pernas.isEmpty()) {
        MostrarPernas(pernas);
        return;
    }
    arquivo.concluir(MensagemExportacao(arquivo.caminho()));
}

}  // namespace ctb::monthly_routines
