/*
 * Opens the company database and holds the queries and settings that the program shares through
 * dmGlobal. The constructor opens the connection, reads the machine settings, gives queries their
 * SQL and publishes the object last. AtivarEmpresa then chooses a company and loads its AUGC02CF
 * rows into a map; the getters after it interpret single keys of that map, so they answer from
 * memory and mean nothing before a company is active. GravarConfigEmpresa changes table and map
 * together. The destructor closes the queries, which may still save rows, and commits afterwards.
 */
#include "Udatamod.h"
#include "uModoEmpresa.h"
#include "uLFMov.h"
#include "uMovItem.h"

#include "PendingRow.h"
#include "Statement.h"
#include "Transaction.h"
#include "uLog.h"

#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>

#include <pwd.h>
#include <unistd.h>

namespace ug {

// Set at the end of the constructor and cleared by the destructor. Free functions such as SerieNFe
// use it without a test, so they need a live object.
TdmGlobal* dmGlobal = nullptr;

namespace {

QString systemLogin()
{
    // The effective user's entry in the system's user database comes first; the environment
    // variable, which can be unset, serves only when there is no entry.
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    return qEnvironmentVariable("USER");
}

QString withSlash(QString path) { return path.endsWith(u'/') ? path : path + u'/'; }

}  // namespace

// The queries are only tied to Database1 here. quGeral, quGeral2, quContador, quPagarCorrente,
// quReceberCorrente, quItensLivro and quParcelas get no SQL in this constructor, so whoever opens
// them must set it first.
TdmGlobal::TdmGlobal(const ctb::db::ConnectionParams& params, const QString& machineSettings)
    : Database1(params),
      quGeral(Database1, QStringLiteral("quGeral")),
      quGeral2(Database1, QStringLiteral("quGeral2")),
      quContador(Database1, QStringLiteral("quContador")),
      quEmpresa(Database1, QStringLiteral("quEmpresa")),
      quEmpProc(Database1, QStringLiteral("quEmpProc")),
      quPagarCorrente(Database1, QStringLiteral("quPagarCorrente")),
      quReceberCorrente(Database1, QStringLiteral("quReceberCorrente")),
      quCentroCusto(Database1, QStringLiteral("quCentroCusto")),
      quCXContas(Database1, QStringLiteral("quCXContas")),
      quBanco(Database1, QStringLiteral("quBanco")),
      quCXMov(Database1, QStringLiteral("quCXMov")),
      quLFMov(Database1, QStringLiteral("quLFMov")),
      quMovimento(Database1, QStringLiteral("quMovimento")),
      quMovItem(Database1, QStringLiteral("quMovItem")),
      quItensLivro(Database1, QStringLiteral("quItensLivro")),
      quFornecedor(Database1, QStringLiteral("quFornecedor")),
      quParcelas(Database1, QStringLiteral("quParcelas")),
      quOperacao(Database1, QStringLiteral("quOperacao")),
      quCliente(Database1, QStringLiteral("quCliente")),
      quMensagem(Database1, QStringLiteral("quMensagem")),
      m_machine(std::make_unique<QSettings>(machineSettings, QSettings::IniFormat))
{
    Database1.open();
    const QString login = m_machine->value(QStringLiteral("Usuario/Login")).toString();
    // A login in the machine settings wins. Without one, a server connection uses its database
    // user, and a local file the login of the operating system.
    IbUserName = !login.isEmpty() ? login : (params.isServer() ? params.user : systemLogin());
    const QString defaultFolder =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/TavoCtb");
    // Ends in a slash whatever the setting holds, so a file name can be appended directly.
    sCaminhoSistema = withSlash(m_machine->value(QStringLiteral("Sistema/Caminho"), defaultFolder).toString());
    QDir().mkpath(sCaminhoSistema);
    bDetectarErroSQL = m_machine->value(QStringLiteral("Sistema/DetectarErroSQL"), false).toBool();

    // The left join keeps the company's row when PAEMPLOCAL matches nothing in EA; the columns
    // from EA are then null.
    quEmpresa.setSql(QStringLiteral(
        "select p.PACODIGO, p.PAEMPRESAATIVA, p.PAEMPRAZAO, p.PACONTAMASCARA, p.PANIVEL, p.PACODIGOCTARESDRE, "
        "p.UGSALDOSPEDMES, p.UGSALDOSPEDANO, e.NOME, e.CICCGC, e.INSC_EST, e.ENDERECO, e.NUMERO, e.CIDADE, e.ESTADO, e.CAE, "
        "e.FONE from AUGC01PA p left join EA e on e.CODIGO = p.PAEMPLOCAL where p.PACODIGO = :pEmpresaAtiva"));
    // The four texts are update, insert, delete and reread of one row, in the order quCXContas
    // fills them below. Here only the update is given, so the three columns it names are the ones
    // an edit can store.
    quEmpresa.setUpdateSql({QStringLiteral("update AUGC01PA set UGSALDOSPEDMES = :UGSALDOSPEDMES, "
                                           "UGSALDOSPEDANO = :UGSALDOSPEDANO, PACODIGOCTARESDRE = :PACODIGOCTARESDRE "
                                           "where PACODIGO = :OLD_PACODIGO"),
                            {},
                            {},
                            {}});
    // Unlike quEmpresa, this asks for PAEMPRESAATIVA = 'S' as well, so it can be empty for a
    // company that exists; UFPadrao tests for that.
    quEmpProc.setSql(QStringLiteral(
        "select PACODIGO, PAEMPRAZAO, PAEMPCNPJ, PAEMPINSCESTADUAL, PAEMPBAIRRO, PAEMPCIDADE, PAEMPUF, PAEMPCEP, "
        "PAJUNTADATA, PAEMPLOCAL from AUGC01PA where PACODIGO = :pEmpresaAtiva and PAEMPRESAATIVA = 'S'"));
    quCentroCusto.setSql(QStringLiteral("select CCCODIGO, CCDESCRICAO from AUGC19CC order by CCCODIGO"));
    quCXContas.setSql(QStringLiteral("select CONTA, DESCRICAO, CONTA_CONTABIL, TIPO_CONTA, XCNIVEL, XCCONTASUPERIOR "
                                     "from ACXC9001"));
    // CONTA is both the key and an editable column, so the row is found by its value before the
    // edit: renaming 1.1 to 1.2 must look for 1.1.
    quCXContas.setUpdateSql(
        {QStringLiteral("update ACXC9001 set CONTA = :CONTA, DESCRICAO = :DESCRICAO, CONTA_CONTABIL = :CONTA_CONTABIL, "
                        "TIPO_CONTA = :TIPO_CONTA, XCNIVEL = :XCNIVEL, XCCONTASUPERIOR = :XCCONTASUPERIOR "
                        "where CONTA = :OLD_CONTA"),
         QStringLiteral("insert into ACXC9001 (CONTA, DESCRICAO, CONTA_CONTABIL, TIPO_CONTA, XCNIVEL, XCCONTASUPERIOR) "
                        "values (:CONTA, :DESCRICAO, :CONTA_CONTABIL, :TIPO_CONTA, :XCNIVEL, :XCCONTASUPERIOR)"),
         QStringLiteral("delete from ACXC9001 where CONTA = :OLD_CONTA"),
         QStringLiteral("select CONTA, DESCRICAO, CONTA_CONTABIL, TIPO_CONTA, XCNIVEL, XCCONTASUPERIOR from ACXC9001 "
                        "where CONTA = :CONTA")});
    // A cash-flow account made from the chart is stored for good when it is saved.
    quCXContas.afterPost = [this](ctb::db::DataSet&) { IBTransaction1().commitRetaining(); };
    // Copies the handler just assigned, so a deletion is committed like a save. Set before
    // afterPost, it would copy an empty one.
    quCXContas.afterDelete = quCXContas.afterPost;
    quBanco.setSql(QStringLiteral("select CODIGO_BANCO, NOME_BANCO from AUGC0901 order by NOME_BANCO"));
    // Shared by the list and the reread of one row, so both give the same columns; it ends before
    // any where or order by for that reason. NOMEDESTINO comes from the account of the movement
    // that LANCAMENTO points to and, when there is none, from XMCONTADESTINO.
    const QString cxMov = QStringLiteral(
        "select Cx.CONTROLE, Cx.DATA_MVTO, Cx.CODIGO_BANCO, d.DESCRICAO NOMEDESTINO, Cx.NUMERO_DOCUMENTO, "
        "Cx.VALOR_ENTRADA, Cx.VALOR_SAIDA, Cx.HCCODIGO, Cx.HISTORICO, Cx.CCCODIGO, Cx.CONTA, o.DESCRICAO NOMEORIGEM, "
        "Cx.LOCAL, Cx.XMHISTORICOADICIONAL, Cx.XMCONCILIADO from ACXM9201 Cx "
        "left join ACXC9001 o on o.CONTA = Cx.CONTA left join ACXM9201 p on p.CONTROLE = Cx.LANCAMENTO "
        "left join ACXC9001 d on d.CONTA = coalesce(p.CONTA, Cx.XMCONTADESTINO)");
    quCXMov.setSql(cxMov + QStringLiteral(" order by Cx.DATA_MVTO, Cx.CONTROLE"));
    // Only the reconciled flag and the history are written back; the joined names and the amounts
    // are for reading.
    quCXMov.setUpdateSql({QStringLiteral("update ACXM9201 set XMCONCILIADO = :XMCONCILIADO, HISTORICO = :HISTORICO "
                                         "where CONTROLE = :OLD_CONTROLE"),
                          {},
                          {},
                          cxMov + QStringLiteral(" where Cx.CONTROLE = :CONTROLE")});
    DefinirLFMov(quLFMov);
    DefinirMovimento(quMovimento);
    DefinirMovItem(quMovItem);
    quFornecedor.setSql(QStringLiteral("select FCOD, FNOME, FCTACTB from AUGC0501 order by FNOME"));
    quOperacao.setSql(QStringLiteral("select COD_OP, DESC_OP_NF from AFVC0901 order by COD_OP"));
    quCliente.setSql(QStringLiteral("select CODIGO_CLIENTE, NOME, CONTA_CONTABIL from AUGC0301 order by NOME"));
    quMensagem.setSql(QStringLiteral("select CODIGO, DESCRICAO, MENSAGEM_1 from ALFC2601 order by CODIGO"));
    // Last on purpose: an exception earlier in the constructor leaves the pointer as it was, and
    // not aimed at an object that was never finished.
    dmGlobal = this;
}

TdmGlobal::~TdmGlobal()
{
    // Another object may have been published since; its pointer must survive this one.
    if (dmGlobal == this)
        dmGlobal = nullptr;
    quModulosIrmaos.clear();
    // A row a routine left typed is saved before the commit; a refusal is only
    // logged, as nothing may escape a destructor. A program ending on a signal
    // drops it instead (PendingRow.h).
    for (ctb::db::Query* q : {&quEmpresa, &quEmpProc, &quPagarCorrente, &quReceberCorrente, &quCentroCusto,
                              &quCXContas, &quBanco, &quCXMov, &quLFMov, &quMovItem, &quMovimento, &quItensLivro,
                              &quFornecedor, &quParcelas, &quOperacao, &quCliente, &quMensagem})
        try {
            // The try is inside the loop, so one refused row does not keep the queries after it
            // from closing. A new query that can hold an edited row has to join this list to have
            // it saved.
            q->close();
        } catch (const std::exception& e) {
            Log(QStringLiteral("[TdmGlobal.Destroy]"), q->name() + QStringLiteral(" --> ") + QString::fromUtf8(e.what()),
                QString());
        }
    // Comes after the closes because they can still write rows, which this commit has to include.
    try {
        // Ending on a signal, what is still uncommitted is half-done work nobody
        // finished: the connection's close rolls it back.
        if (Database1.isOpen() && ctb::db::pendingRowPolicy() != ctb::db::PendingRowPolicy::Drop)
            Database1.shared().commit();
    } catch (const std::exception& e) {
        Log(QStringLiteral("[TdmGlobal.Destroy]"), QStringLiteral(" EXCEPTION --> ") + QString::fromUtf8(e.what()),
            QString());
    }
}

void TdmGlobal::AtivarEmpresa(int company)
{
    // AbreEmpresa and AbreEmpProc return at once when their query is active, so without these
    // closes they would go on showing the previous company's row.
    quEmpresa.close();
    quEmpProc.close();
    // Set before LerConfigEmpresa and the two company queries, which all take the company from
    // here.
    iEmpresaAtiva = company;
    ctb::db::Statement s(Database1, QStringLiteral("select PAEMPRAZAO, PACONTAMASCARA, PANIVEL, PAEMPLOCAL "
                                                   "from AUGC01PA where PACODIGO = :c"));
    s.setParam(QStringLiteral("c"), company);
    s.execute();
    if (s.fetch()) {
        sEmpresaNome = s.value(0).asString();
        sMascaraConta = s.value(1).asString().trimmed();
        bool ok = false;
        const int level = s.value(2).asString().trimmed().toInt(&ok);
        // The level is stored as text. " 5 " gives 5, while blank, letters, 0 or a negative number
        // give 8.
        iNivelMaximo = ok && level > 0 ? level : 8;
        sFilial = s.value(3).asString();
    } else {
        // A code with no row still becomes the active company, with empty texts and 8 levels, so
        // nothing of the previous one remains.
        sEmpresaNome.clear();
        sMascaraConta.clear();
        iNivelMaximo = 8;
        sFilial.clear();
    }
    // Has to run before the date is read, or DATA_PROCESSAMENTO would come from the previous
    // company's settings.
    LerConfigEmpresa();
    const QString date = ConfigEmpresa(QStringLiteral("DATA_PROCESSAMENTO"));
    // A missing date gives today. So does a text that is no date, such as 2024-02-30, which parses
    // to an invalid QDate and is caught by the next test.
    dDataProcessamento = date.isEmpty() ? QDate::currentDate() : QDate::fromString(date, Qt::ISODate);
    if (!dDataProcessamento.isValid())
        dDataProcessamento = QDate::currentDate();
}

// Can be called before every use of quEmpresa: an active query is left on its row, and the
// parameter is set only when it has to be opened.
void TdmGlobal::AbreEmpresa()
{
    if (quEmpresa.isActive())
        return;
    quEmpresa.setParam(QStringLiteral("pEmpresaAtiva"), iEmpresaAtiva);
    quEmpresa.open();
}

void TdmGlobal::AbreEmpProc()
{
    if (quEmpProc.isActive())
        return;
    quEmpProc.setParam(QStringLiteral("pEmpresaAtiva"), iEmpresaAtiva);
    quEmpProc.open();
}

void TdmGlobal::LerConfigEmpresa()
{
    // Keys that the new company does not have would otherwise keep the old company's values.
    m_configEmpresa.clear();
    ctb::db::Statement s(Database1, QStringLiteral("select CFCHAVE, CFVALOR from AUGC02CF where PACODIGO = :c"));
    s.setParam(QStringLiteral("c"), iEmpresaAtiva);
    s.execute();
    // A null value is left out, so its key falls back as if it were missing. An empty text is kept
    // and does replace the fallback.
    while (s.fetch())
        if (!s.value(1).isNull())
            m_configEmpresa.insert(s.value(0).asString(), s.value(1).asString());
}

// The fallback covers only an absent key; a key stored with an empty text returns that empty text.
QString TdmGlobal::ConfigEmpresa(const QString& key, const QString& fallback) const
{
    return m_configEmpresa.value(key, fallback);
}

void TdmGlobal::GravarConfigEmpresa(const QString& key, const QString& value)
{
    // In a transaction of its own: a commit of the shared one would make durable
    // whatever other windows have pending, wanted or not.
    const auto tx = Database1.beginTransaction();
    // Matches on company and key, so saving a key again overwrites its row and the table keeps one
    // value for each.
    Database1.execute(QStringLiteral("update or insert into AUGC02CF (PACODIGO, CFCHAVE, CFVALOR) values (:c, :k, :v) "
                                     "matching (PACODIGO, CFCHAVE)"),
                      {{QStringLiteral("c"), iEmpresaAtiva}, {QStringLiteral("k"), key}, {QStringLiteral("v"), value}},
                      tx.get());
    tx->commit();
    // Changed only after the commit: a write that fails leaves the map as it was, in step with the
    // table.
    m_configEmpresa.insert(key, value);
}

// Options compared with != N are on unless turned off, so an empty or unknown text means yes;
// those compared with == S, such as SemSaltoDeColunas, need an exact S. Case counts: "n" does not
// turn this one off.
bool TdmGlobal::LoteDoDiaNoLancamento() const { return ConfigEmpresa(QStringLiteral("LOTE_DIA"), QStringLiteral("S")) != u"N"; }
bool TdmGlobal::MostrarColunaContraPartida() const
{
    return ConfigEmpresa(QStringLiteral("COLUNA_CONTRAPARTIDA"), QStringLiteral("S")) != u"N";
}
bool TdmGlobal::MostrarColunaCentroCusto() const
{
    return ConfigEmpresa(QStringLiteral("COLUNA_CCUSTO"), QStringLiteral("S")) != u"N";
}
bool TdmGlobal::SemSaltoDeColunas() const { return ConfigEmpresa(QStringLiteral("SEM_SALTO"), QStringLiteral("N")) == u"S"; }
bool TdmGlobal::PularContagemTotal() const
{
    return ConfigEmpresa(QStringLiteral("PULAR_CONTAGEM"), QStringLiteral("N")) == u"S";
}
QString TdmGlobal::ModoLFOperacaoItem() const
{
    const QString modo = ConfigEmpresa(QStringLiteral("LFOPERACAOITEM"));
    // Only a capital O or S passes; other texts come back empty, the same as a missing setting.
    return modo == u"O" || modo == u"S" ? modo : QString();
}
QString TdmGlobal::HistoricoLivroFiscal() const { return ConfigEmpresa(QStringLiteral("HISTORICO_LF"), QStringLiteral("N")); }

namespace {
QStringList listaDeSeries(const QString& valor)
{
    QStringList out;
    // SkipEmptyParts drops "" but not a part made of blanks, hence the second test after trimming.
    // " 1, ,nfe" gives "1" and "NFE".
    for (const QString& s : valor.split(u',', Qt::SkipEmptyParts))
        if (const QString t = s.trimmed().toUpper(); !t.isEmpty())
            out << t;
    return out;
}
}  // namespace

QStringList TdmGlobal::SeriesNFe() const { return listaDeSeries(ConfigEmpresa(QStringLiteral("SERIES_NFE"))); }
QStringList TdmGlobal::SeriesNFSe() const { return listaDeSeries(ConfigEmpresa(QStringLiteral("SERIES_NFSE"))); }
int TdmGlobal::RegraImportacaoICMS() const
{
    bool ok = false;
    const int regra = ConfigEmpresa(QStringLiteral("ICMS_REGRA_IMPORTACAO")).trimmed().toInt(&ok);
    // A missing or non-numeric text gives 0, which callers cannot tell from a stored 0.
    return ok ? regra : 0;
}

bool SerieNFe(const QString& serie)
{
    // Brought to the form listaDeSeries gives its items, so " nfe" finds "NFE". Whole items are
    // compared: "1" does not match a listed "11".
    const QString s = serie.trimmed().toUpper();
    return !s.isEmpty() && dmGlobal->SeriesNFe().contains(s);
}
bool SerieNFSe(const QString& serie)
{
    const QString s = serie.trimmed().toUpper();
    return !s.isEmpty() && dmGlobal->SeriesNFSe().contains(s);
}

bool RelatoriosPorListaDeEmpresas()
{
    return dmGlobal->ConfigEmpresa(QStringLiteral("RELATORIOS_LISTA_EMPRESAS"), QStringLiteral("N")) == u"S";
}

QString TdmGlobal::EmpresasConsolidacao() const
{
    // Only whole numbers separated by commas pass, with blanks allowed around them: "1, 2,10" is
    // returned as it stands, while "1,,2", "1;2" or a trailing comma gives an empty text.
    static const QRegularExpression lista(QStringLiteral("^\\s*[0-9]+\\s*(,\\s*[0-9]+\\s*)*$"));
    const QString valor = ConfigEmpresa(QStringLiteral("EMPRESAS_CONSOLIDACAO")).trimmed();
    return lista.match(valor).hasMatch() ? valor : QString();
}

TdmGlobal::SignatariosEmpresa TdmGlobal::Signatarios() const
{
    auto c = [this](const char* chave) { return ConfigEmpresa(QLatin1String(chave)); };
    // Filled by position, so this order must follow the fields of SignatariosEmpresa; a field
    // added in the middle would shift the texts after it without an error when types agree.
    return {c("RESPONSAVEL_NOME"), c("RESPONSAVEL_CARGO"), c("RESPONSAVEL_CPF"), c("CONTADOR_NOME"), c("CONTADOR_CRC"),
            c("ENDERECO_1"),       c("ENDERECO_2"),        c("ENDERECO_3"),      c("CIDADE"),        c("UF")};
}

QString TdmGlobal::ContatoSintegra() const { return ConfigEmpresa(QStringLiteral("SINTEGRA_CONTATO")); }
bool TdmGlobal::ProdutoRepetidoPermitido() const
{
    // A missing key means no, but a stored text other than N means yes, even an empty one.
    return ConfigEmpresa(QStringLiteral("PRODUTO_REPETIDO"), QStringLiteral("N")) != u"N";
}

TdmGlobal::DadosRegistro88 TdmGlobal::Registro88Sintegra() const
{
    // Cut on reading as well as on writing, because the table may hold a longer text that did not
    // come through GravarRegistro88Sintegra.
    auto c = [this](const char* chave, int largura) { return ConfigEmpresa(QLatin1String(chave)).left(largura); };
    return {c("SINTEGRA_88_OUTRA_EMPRESA", LarguraOutraEmpresa88), c("SINTEGRA_88_PESSOA", LarguraPessoa88),
            c("SINTEGRA_88_CONTADOR", LarguraContador88), c("SINTEGRA_88_EMAIL", LarguraEmail88)};
}

void TdmGlobal::GravarRegistro88Sintegra(const DadosRegistro88& d)
{
    // Each call commits on its own, so when a later one fails the fields before it stay stored.
    GravarConfigEmpresa(QStringLiteral("SINTEGRA_88_OUTRA_EMPRESA"), d.OutraEmpresa.left(LarguraOutraEmpresa88));
    GravarConfigEmpresa(QStringLiteral("SINTEGRA_88_PESSOA"), d.Pessoa.left(LarguraPessoa88));
    GravarConfigEmpresa(QStringLiteral("SINTEGRA_88_CONTADOR"), d.Contador.left(LarguraContador88));
    GravarConfigEmpresa(QStringLiteral("SINTEGRA_88_EMAIL"), d.Email.left(LarguraEmail88));
}

bool TdmGlobal::FiltrarCaixaPorFilial() const
{
    const QString v = ConfigEmpresa(QStringLiteral("FILIAL_CAIXA"), QStringLiteral("N"));
    // T and S both switch the filter on here, whereas ImportarPagarReceber accepts only S.
    return v == u"T" || v == u"S";
}

bool TdmGlobal::ImportarPagarReceber() const
{
    return ConfigEmpresa(QStringLiteral("IMPORTAR_PAGAR_RECEBER"), QStringLiteral("N")) == u"S";
}
bool TdmGlobal::ConverterCTe() const { return ConfigEmpresa(QStringLiteral("CONVERTER_CTE"), QStringLiteral("N")) == u"S"; }
bool TdmGlobal::BloqueioPeriodo() const
{
    // Answers to T and not to S, unlike the yes-or-no settings around it.
    return ConfigEmpresa(QStringLiteral("BLOQUEIO_PERIODO"), QStringLiteral("N")) == u"T";
}

bool TdmGlobal::ContraPartidaSoNoCredito() const
{
    return ConfigEmpresa(QStringLiteral("VINCULO_CONTRAPARTIDA")) == u"C";
}

QString TdmGlobal::IpiLivroFiscal() const { return ConfigEmpresa(QStringLiteral("IPI_LF")).trimmed().toUpper(); }
bool TdmGlobal::BaseReduzida() const
{
    return ConfigEmpresa(QStringLiteral("BASE_REDUZIDA")).trimmed().toUpper() == u"S";
}

QString TdmGlobal::UFPadrao()
{
    // A non-blank setting wins and opens no query. Otherwise the state comes from the company's
    // own row, and is empty when quEmpProc finds none. The possible opening is why this getter is
    // not const.
    const QString uf = ConfigEmpresa(QStringLiteral("UF_PADRAO")).trimmed();
    if (!uf.isEmpty())
        return uf;
    AbreEmpProc();
    return quEmpProc.isEmpty() ? QString() : quEmpProc.fieldByName(QStringLiteral("PAEMPUF")).asString().trimmed();
}

// Needs no fallback: a missing key reads as an empty text, which is not N, so the answer is yes.
bool TdmGlobal::ListaClientes() const { return ConfigEmpresa(QStringLiteral("LISTA_CLIENTES")) != u"N"; }
// toInt gives 0 for a blank or non-numeric text, so 0 also stands for no account set.
int TdmGlobal::ContaEmitente() const { return ConfigEmpresa(QStringLiteral("CONTA_EMITENTE")).trimmed().toInt(); }
bool TdmGlobal::PesquisaFornecedor() const { return ConfigEmpresa(QStringLiteral("PESQUISA_FORNECEDOR")) != u"N"; }
bool TdmGlobal::NotaServicoComoProdutos() const
{
    return ConfigEmpresa(QStringLiteral("NOTA_SERVICO")).trimmed().toUpper() == u"P";
}

TdmGlobal::ParametrosRelatorioExterno TdmGlobal::ParametrosRelatorio() const
{
    auto c = [this](const char* chave) { return ConfigEmpresa(QLatin1String(chave)); };
    // Filled by position like Signatarios: each key must stay in the place of its field in
    // ParametrosRelatorioExterno.
    return {c("EMP_PROC"),      c("JUNTA_DT"),       c("TITULAR_NOME"), c("NIRC"),         c("CONTADOR_FONE"),
            c("CONTADOR_FAX"),  c("CONTADOR_CPF"),   c("COMPLEMENTO"),  c("INSC_MUNICIPAL"), c("CTA_PARAM"),
            c("CTA_LIQ_DRE"),   c("CTA_CHAVE_DRE"),  c("LINHAS_PAGINA"), c("BASE_CALC_IR"), c("USAR_IPI")};
}
bool TdmGlobal::InverterResultadoRelatorioExterno() const
{
    return ConfigEmpresa(QStringLiteral("INVERTER_RESULTADO"), QStringLiteral("N")) == u"S";
}
bool TdmGlobal::SaldosMesAMesRelatorioExterno() const
{
    return ConfigEmpresa(QStringLiteral("SALDOS_MES_A_MES"), QStringLiteral("N")) == u"S";
}
QString TdmGlobal::ProgramaRelatorios() const
{
    // Read from the machine settings and not from the company's map, so it is the same for every
    // company on this machine and can be asked before one is active.
    return m_machine->value(QStringLiteral("Relatorios/Programa")).toString().trimmed();
}
QString TdmGlobal::VisualizadorRelatorios() const
{
    return m_machine->value(QStringLiteral("Relatorios/Visualizador")).toString().trimmed();
}
QString TdmGlobal::ComandoImpressaoTexto() const
{
    const QString c = m_machine->value(QStringLiteral("Relatorios/ComandoImpressao")).toString().trimmed();
    // %p is returned unreplaced, both in this default and in a configured command. The raw option
    // makes lp pass the data on unfiltered, so the printer receives the text's own control codes.
    return c.isEmpty() ? QStringLiteral("lp -d %p -o raw") : c;
}

}  // namespace ug
