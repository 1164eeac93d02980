#include "uTitulos.h"

#include "Today.h"
#include "Udatamod.h"
#include "uDados.h"
#include "uMensagens.h"

#include <vector>

namespace ug {

using ctb::db::Value;

namespace {

Value textoOuNulo(const QString& s) { return s.isEmpty() ? Value() : Value(s); }

// `q` opened again on `sql` with its parameters bound; `atualizacao`, when
// given, writes its edits back.
void reabrir(ctb::db::Query& q, const QString& sql, const Params& params, const QString& atualizacao = {})
{
    q.close();
    q.setSql(sql);
    if (!atualizacao.isEmpty())
        q.setUpdateSql({atualizacao, {}, {}, {}});
    for (const auto& [nome, valor] : params)
        q.setParam(nome, valor);
    q.open();
}

// A day count of the due-date table; `vazio` when blank or no number.
int dias(const QString& texto, int vazio)
{
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    return ok ? n : vazio;
}

}  // namespace

void InseriParcelaPagar(const DadosParcelaPagar& d)
{
    dmGlobal->Database1.execute(
        QStringLiteral("insert into ACPC6001 (CODIGO_FORNECEDOR, NUMERO_DOCUMENTO, PGLOCAL, SERIE_DCTO, SITUACAO, "
                       "OBSERVACAO, SEQUENCIA_DOCUMENTO, VALOR_DCTO, PGVALORORIGINAL, DATA_EMISSAO, DATA_VCTO) "
                       "values (:fornecedor, :numero, :filial, :serie, :situacao, :historico, :sequencia, :valor, "
                       ":valor, :emissao, :vencimento)"),
        {{QStringLiteral("fornecedor"), d.fornecedor},
         {QStringLiteral("numero"), d.numero},
         {QStringLiteral("filial"), d.filial},
         {QStringLiteral("serie"), textoOuNulo(d.serie)},
         {QStringLiteral("situacao"), d.situacao},
         {QStringLiteral("historico"), d.historico},
         {QStringLiteral("sequencia"), d.sequencia},
         {QStringLiteral("valor"), d.valor},
         {QStringLiteral("emissao"), d.emissao},
         {QStringLiteral("vencimento"), d.vencimento}});
}

namespace {

struct Parcela {
    int sequencia;
    ctb::Currency valor;
    QDate vencimento;
};

// The document split by the due-date table: QUANTAS_VEZES instalments (at least
// one), the first due DIA__INICIAL days after `emissao`, then one every
// DIA_VARIAVEIL days (30 when blank); whole cents, the remainder on the last.
std::vector<Parcela> desdobrar(const QString& tabela, ctb::Currency valor, const QDate& emissao)
{
    const Params t{{QStringLiteral("t"), tabela}};
    if (ContadorDados(QStringLiteral("CODIGO"), QStringLiteral("AFVT0101"), tabela) == 0)
        MostraAviso(QStringLiteral("Tabela de vencimento \"%1\" não encontrada.").arg(tabela), true);
    const auto campo = [&](const char* coluna) {
        return CarregaDado(QString::fromLatin1(coluna), QStringLiteral("AFVT0101"), QStringLiteral("where CODIGO = :t"), t);
    };
    const int vezes = std::max(1, dias(campo("QUANTAS_VEZES"), 1));
    const int inicial = dias(campo("DIA__INICIAL"), 0);
    const int intervalo = dias(campo("DIA_VARIAVEIL"), 30);
    const ctb::Currency parcela = ctb::Currency::fromRaw(valor.raw() / 100 / vezes * 100);
    std::vector<Parcela> out;
    for (int i = 0; i < vezes; ++i)
        out.push_back({i + 1, i + 1 < vezes ? parcela : valor - parcela * qint64(vezes - 1),
                       emissao.addDays(inicial + qint64(i) * intervalo)});
    return out;
}

}  // namespace

int DesdobraContasPagar(const DadosDesdobraPagar& d)
{
    DadosParcelaPagar p;
    p.fornecedor = d.fornecedor;
    p.numero = d.numero;
    p.filial = d.filial;
    p.serie = d.serie;
    p.situacao = QStringLiteral(" ");
    p.historico = d.historico;
    p.emissao = d.emissao;
    p.inclusao = QDate::currentDate();
    const std::vector<Parcela> parcelas = desdobrar(d.tabela, d.valor, d.emissao);
    for (const Parcela& x : parcelas) {
        p.sequencia = QStringLiteral("%1").arg(x.sequencia, 2, 10, QChar(u'0'));
        p.valor = x.valor;
        p.vencimento = x.vencimento;
        InseriParcelaPagar(p);
    }
    return int(parcelas.size());
}

int DesdobraContasReceber(const DadosDesdobraReceber& d)
{
    DadosParcelaReceber p;
    p.cliente = d.cliente;
    p.numero = d.numero;
    p.filial = d.filial;
    p.situacao = QStringLiteral(" ");
    p.emissao = d.emissao;
    p.inclusao = QDate::currentDate();
    const std::vector<Parcela> parcelas = desdobrar(d.tabela, d.valor, d.emissao);
    for (const Parcela& x : parcelas) {
        p.sequencia = x.sequencia;
        p.valor = x.valor;
        p.vencimento = x.vencimento;
        InseriParcelaReceber(p);
    }
    return int(parcelas.size());
}

void CarregaParcelasPagar(const QString& fornecedor, const QString& numero, const QString& serie)
{
    Params params{{QStringLiteral("parceiro"), fornecedor}, {QStringLiteral("numero"), numero}};
    if (!serie.isEmpty())
        params.emplace_back(QStringLiteral("serie"), serie);
    reabrir(dmGlobal->quParcelas,
            QStringLiteral("select SEQUENCIA_DOCUMENTO PARCELA, DATA_VCTO VENCIMENTO, VALOR_DCTO VALOR from ACPC6001 "
                           "where CODIGO_FORNECEDOR = :parceiro and NUMERO_DOCUMENTO = :numero%1 "
                           "order by DATA_VCTO, SEQUENCIA_DOCUMENTO")
                .arg(serie.isEmpty() ? QString() : QStringLiteral(" and SERIE_DCTO = :serie")),
            params);
}

void CarregaParcelasReceber(const QString& cliente, const QString& numero, const QString&, const QString&)
{
    // The sequence as two digits, as the payables show theirs.
    reabrir(dmGlobal->quParcelas,
            QStringLiteral("select lpad(cast(SEQUENCIA as varchar(10)), 2, '0') PARCELA, DATA_VENCIMENTO VENCIMENTO, "
                           "VALOR_DOCUMENTO VALOR from ACRC5001 where CODIGO_CLIENTE = :parceiro "
                           "and NUMERO_DOCUMENTO = :numero order by DATA_VENCIMENTO, SEQUENCIA"),
            {{QStringLiteral("parceiro"), cliente}, {QStringLiteral("numero"), numero}});
}

void InseriParcelaReceber(const DadosParcelaReceber& d)
{
    dmGlobal->Database1.execute(
        QStringLiteral("insert into ACRC5001 (CODIGO_CLIENTE, NUMERO_DOCUMENTO, CODIGO_FILIAL, SITUACAO_DOCUMENTO, "
                       "OBS10, SEQUENCIA, VALOR_DOCUMENTO, PAG10, DATA_EMISSAO, DATA_VENCIMENTO) "
                       "values (:cliente, :numero, :filial, :situacao, :historico, :sequencia, :valor, :valor, "
                       ":emissao, :vencimento)"),
        {{QStringLiteral("cliente"), d.cliente},
         {QStringLiteral("numero"), d.numero},
         {QStringLiteral("filial"), d.filial},
         {QStringLiteral("situacao"), d.situacao},
         {QStringLiteral("historico"), d.historico},
         {QStringLiteral("sequencia"), d.sequencia},
         {QStringLiteral("valor"), d.valor},
         {QStringLiteral("emissao"), d.emissao},
         {QStringLiteral("vencimento"), d.vencimento}});
}

void InserirCXPrevisao(const DadosPrevisaoCaixa& d)
{
    dmGlobal->Database1.execute(
        QStringLiteral("insert into AUGM10PX (PXCODIGO, PXDOCUMENTO, PXPARCEIRO, PXFILIAL, PXTIPO, PXSEQUENCIA, "
                       "PXCONTACONTABIL, PXTEXTO, PXQUANTIA, PXVALOR, PXATIVA, PXOBSERVACAO, PXNUMERO1, PXNUMERO2, "
                       "PXDATAINCLUSAO) values (gen_id(GEN_PXCODIGO, 1), :documento, :parceiro, :filial, :tipo, "
                       ":sequencia, :conta, :texto, :quantia, :valor, :ativa, :observacao, :numero1, :numero2, :hoje)"),
        {{QStringLiteral("documento"), d.documento},
         {QStringLiteral("parceiro"), d.parceiro},
         {QStringLiteral("filial"), d.filial},
         {QStringLiteral("tipo"), d.tipo},
         {QStringLiteral("sequencia"), d.sequencia},
         {QStringLiteral("conta"), textoOuNulo(d.contaContabil)},
         {QStringLiteral("texto"), d.texto},
         {QStringLiteral("quantia"), d.quantia},
         {QStringLiteral("valor"), d.valor},
         {QStringLiteral("ativa"), d.ativa ? QStringLiteral("S") : QStringLiteral("N")},
         {QStringLiteral("observacao"), d.observacao},
         {QStringLiteral("numero1"), d.numero1},
         {QStringLiteral("numero2"), d.numero2},
         {QStringLiteral("hoje"), ctb::today()}});
}

bool CarregaPagarCorrente(const QString& filial, const QString& numero, const QString& fornecedor,
                          const QString& sequencia)
{
    dmGlobal->quReceberCorrente.close();
    ctb::db::Query& q = dmGlobal->quPagarCorrente;
    reabrir(q,
            QStringLiteral("select PGLOCAL, NUMERO_DOCUMENTO, CODIGO_FORNECEDOR, SEQUENCIA_DOCUMENTO, DATA_EMISSAO, "
                           "DATA_VCTO, PGVALORORIGINAL, OBSERVACAO from ACPC6001 where PGLOCAL = :filial "
                           "and NUMERO_DOCUMENTO = :numero and CODIGO_FORNECEDOR = :fornecedor "
                           "and SEQUENCIA_DOCUMENTO = :sequencia"),
            {{QStringLiteral("filial"), filial},
             {QStringLiteral("numero"), numero},
             {QStringLiteral("fornecedor"), fornecedor},
             {QStringLiteral("sequencia"), sequencia}},
            QStringLiteral("update ACPC6001 set DATA_EMISSAO = :DATA_EMISSAO, DATA_VCTO = :DATA_VCTO, "
                           "PGVALORORIGINAL = :PGVALORORIGINAL, OBSERVACAO = :OBSERVACAO "
                           "where PGLOCAL = :OLD_PGLOCAL and NUMERO_DOCUMENTO = :OLD_NUMERO_DOCUMENTO "
                           "and CODIGO_FORNECEDOR = :OLD_CODIGO_FORNECEDOR "
                           "and SEQUENCIA_DOCUMENTO = :OLD_SEQUENCIA_DOCUMENTO"));
    return !q.isEmpty();
}

bool CarregaReceberCorrente(const QString& filial, const QString& numero, const QString& cliente,
                            const QString& sequencia)
{
    dmGlobal->quPagarCorrente.close();
    ctb::db::Query& q = dmGlobal->quReceberCorrente;
    bool inteira = false;
    const int seq = sequencia.trimmed().toInt(&inteira);
    // A sequence that is no number finds no row rather than failing the statement.
    reabrir(q,
            QStringLiteral("select CODIGO_FILIAL, NUMERO_DOCUMENTO, CODIGO_CLIENTE, SEQUENCIA, DATA_EMISSAO, "
                           "DATA_VENCIMENTO, PAG10, OBS10 from ACRC5001 where CODIGO_FILIAL = :filial "
                           "and NUMERO_DOCUMENTO = :numero and CODIGO_CLIENTE = :cliente and SEQUENCIA = :sequencia"),
            {{QStringLiteral("filial"), filial},
             {QStringLiteral("numero"), numero},
             {QStringLiteral("cliente"), cliente},
             {QStringLiteral("sequencia"), inteira ? Value(seq) : Value()}},
            QStringLiteral("update ACRC5001 set DATA_EMISSAO = :DATA_EMISSAO, DATA_VENCIMENTO = "
                           ":DATA_VENCIMENTO, PAG10 = :PAG10, OBS10 = :OBS10 "
                           "where CODIGO_FILIAL = :OLD_CODIGO_FILIAL and NUMERO_DOCUMENTO = :OLD_NUMERO_DOCUMENTO "
                           "and CODIGO_CLIENTE = :OLD_CODIGO_CLIENTE and SEQUENCIA = :OLD_SEQUENCIA"));
    return !q.isEmpty();
}

}  // namespace ug
