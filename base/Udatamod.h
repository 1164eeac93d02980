#pragma once
// dmGlobal: the base module's data module. It holds the one connection and its
// shared transaction, the borrowed general-purpose queries, the active company
// with its processed-company row, the session values and the settings.
//
// Settings come from two places:
// - per company, the table AUGC02CF (key and value), read through the role
//   accessors below. They are read once when the company is activated and kept:
//   a value written through GravarConfigEmpresa is seen at once, one changed in
//   the table by other means after the next AtivarEmpresa;
// - per machine, an ini file under the user's configuration folder: the system
//   folder, window placement, grid layouts and the trace switch.

#include "Connection.h"
#include "Currency.h"
#include "Query.h"
#include "uDialogoSalvar.h"

#include <QDate>
#include <QHash>
#include <QSettings>
#include <functional>
#include <map>
#include <memory>

namespace ug {

class TdmGlobal {
public:
    // Opens the database; `machineSettings` is the per-machine ini file.
    TdmGlobal(const ctb::db::ConnectionParams& params, const QString& machineSettings);
    // Commits the shared transaction (an orderly exit keeps what was posted) and closes.
    ~TdmGlobal();
    TdmGlobal(const TdmGlobal&) = delete;
    TdmGlobal& operator=(const TdmGlobal&) = delete;

    ctb::db::Connection Database1;
    ctb::db::Transaction& IBTransaction1() { return Database1.shared(); }

    // Borrowed general-purpose queries: close before and after use.
    ctb::db::Query quGeral, quGeral2, quContador;
    // The active company (AUGC01PA with its branch row in EA) and the processed company.
    ctb::db::Query quEmpresa, quEmpProc;
    // The main program's current payable (ACPC6001) and receivable (ACRC5001): one
    // title each, positioned by its key (uTitulos.h), editable.
    ctb::db::Query quPagarCorrente, quReceberCorrente;
    // The cost centres (AUGC19CC) that account windows list in their lookup combo;
    // the windows open and close it.
    ctb::db::Query quCentroCusto;
    // The cash-flow account register (ACXC9001), where rows made from ledger
    // accounts are appended: CONTA, DESCRICAO, CONTA_CONTABIL, TIPO_CONTA, the
    // level XCNIVEL and the account it sits under, XCCONTASUPERIOR.
    ctb::db::Query quCXContas;
    // The banks (AUGC0901: CODIGO_BANCO, NOME_BANCO), for bank lookup lists.
    ctb::db::Query quBanco;
    // The cash movements (ACXM9201) of one account, loaded by CarregaCXMov (uCaixa.h),
    // with the names of the account (NOMEORIGEM) and of the account of the
    // counterpart movement, LANCAMENTO (NOMEDESTINO);
    // the reconciled flag XMCONCILIADO and HISTORICO are editable.
    ctb::db::Query quCXMov;
    // The fiscal-book line (ALFM2001) that book windows and the conversion type,
    // one at a time; rules in uLFMov.h.
    ctb::db::Query quLFMov;
    // One invoice (ACEM1401) and its items (ACEM14IT), opened together by
    // CarregarDocumento; rules in uMovItem.h.
    ctb::db::Query quMovimento, quMovItem;
    // The book items (ALFM20IT) of one line, read only: the fields are made from
    // the statement the caller sets.
    ctb::db::Query quItensLivro;
    // Opens the module's ISSQN line of a code: set by the data module while it lives.
    std::function<void(int)> CarregaLFMovISS;
    // The suppliers (AUGC0501: FCOD, FNOME, FCTACTB) by name, for supplier lookup
    // lists; the windows open and close it.
    ctb::db::Query quFornecedor;
    // The instalments of one document that CarregaParcelasPagar loads (uTitulos.h):
    // PARCELA, VENCIMENTO, VALOR, in their order.
    ctb::db::Query quParcelas;
    // Lists behind the book-entry window's lookup combos, opened and closed by it
    // (uListasCadastro.h): the operations (AFVC0901: COD_OP, DESC_OP_NF), the
    // clients (AUGC0301: CODIGO_CLIENTE, NOME, CONTA_CONTABIL) by name, and the
    // fiscal messages (ALFC2601: CODIGO, DESCRICAO, MENSAGEM_1) by code.
    ctb::db::Query quOperacao, quCliente, quMensagem;

    // Session values.
    int iEmpresaAtiva = 0;
    QString sEmpresaNome;
    QString sFilial;                // current branch code
    QDate dDataProcessamento;
    QString sMascaraConta;          // "9.9.9.99.999"
    int iNivelMaximo = 8;
    QString IbUserName;             // the login written in audit lines
    QString sCaminhoSistema;        // system folder, ending in "/"
    QString sCodigoExcluido;        // kept by before-delete rules for their after-delete line
    QString sAuxiliarGeral;
    int iAuxiliarGeral = 0;
    double rAuxiliarGeral = 0.0;
    bool bDetectarErroSQL = false;  // show generated SQL before it runs
    bool bModoHalvoControlAtivo = false;
    // What the last posted ISSQN line had, for the next new one; empty until then.
    QDate dUltimaDataDocISS;
    QString sUltimaSerieISS;
    ctb::Currency rUltimaAliquotaISS;

    // The shared save dialog (text exports, spreadsheet exports).
    TDialogoSalvar sdGeral;

    // The datasets the sibling modules hand out by name (base/siblings), made on
    // their first request and freed before the connection closes.
    std::map<QString, std::unique_ptr<ctb::db::Query>> quModulosIrmaos;

    // Makes `company` the active company: name, mask, level, branch, its settings
    // and the processing date (the company's setting, else today).
    void AtivarEmpresa(int company);
    // Opens quEmpresa / quEmpProc when they are closed.
    void AbreEmpresa();
    void AbreEmpProc();

    // Company settings by key, as read at the last activation; `fallback` when the
    // key has no row.
    QString ConfigEmpresa(const QString& key, const QString& fallback = {}) const;
    // Writes the setting, commits it and keeps it for the active company.
    void GravarConfigEmpresa(const QString& key, const QString& value);

    // Roles of the company settings (keys in docs/settings.md, "Company settings").
    bool LoteDoDiaNoLancamento() const;    // LOTE_DIA: new entries take the day as lot and document
    bool MostrarColunaContraPartida() const;  // COLUNA_CONTRAPARTIDA
    bool MostrarColunaCentroCusto() const;    // COLUNA_CCUSTO
    bool SemSaltoDeColunas() const;           // SEM_SALTO: typing aids off in entry grids
    bool PularContagemTotal() const;          // PULAR_CONTAGEM: searches skip "Total de Registros:"
    // LFOPERACAOITEM, the fiscal-book conversion mode: "O" item level, "S" per
    // CFOP item, "" (any other value) classic.
    QString ModoLFOperacaoItem() const;
    QString HistoricoLivroFiscal() const;     // HISTORICO_LF: "N", "S", "C" or "T"
    // SERIES_NFE, SERIES_NFSE: the series of electronic invoices and of electronic
    // service invoices, comma-separated as stored; trimmed, upper-case, empty by default.
    QStringList SeriesNFe() const;
    QStringList SeriesNFSe() const;
    // ICMS_REGRA_IMPORTACAO: the code the ICMS split of an import item compares with
    // 33 (33 takes a manual invoice's own base, value and reduction); 0 by default
    // and when the stored text is no whole number.
    int RegraImportacaoICMS() const;
    // EMPRESAS_CONSOLIDACAO: the companies whose rows are summed with the active
    // company's ("1, 3"), as stored; empty unless whole numbers separated by commas.
    QString EmpresasConsolidacao() const;
    // Who signs the company's books and the address they print (empty when unset).
    struct SignatariosEmpresa {
        QString ResponsavelNome, ResponsavelCargo, ResponsavelCPF;  // RESPONSAVEL_NOME, _CARGO, _CPF
        QString ContadorNome, ContadorCRC;                          // CONTADOR_NOME, CONTADOR_CRC
        QString Endereco1, Endereco2, Endereco3;                    // ENDERECO_1 .. ENDERECO_3
        QString Cidade, UF;                                         // CIDADE, UF
    };
    SignatariosEmpresa Signatarios() const;

    // FILIAL_CAIXA "T" or "S": cash searches keep to the current branch.
    bool FiltrarCaixaPorFilial() const;
    // IMPORTAR_PAGAR_RECEBER "S": the monthly routines offer the payables and
    // receivables import; "N" (default) does not.
    bool ImportarPagarReceber() const;
    // CONVERTER_CTE "S": the conversion window offers the transport documents' tab.
    bool ConverterCTe() const;
    // BLOQUEIO_PERIODO "T": the fiscal-book conversion and its deletions honour the
    // locked periods.
    bool BloqueioPeriodo() const;

    // The outside report program's parameter block: settings printed as held
    // (EMP_PROC, JUNTA_DT, TITULAR_NOME, NIRC, CONTADOR_FONE, _FAX, _CPF, COMPLEMENTO,
    // INSC_MUNICIPAL, CTA_PARAM, CTA_LIQ_DRE, CTA_CHAVE_DRE, LINHAS_PAGINA,
    // BASE_CALC_IR, USAR_IPI; empty when unset); INVERTER_RESULTADO "S": the legacy
    // report window's rebuild inverts result accounts; SALDOS_MES_A_MES "S": it
    // rebuilds month by month. Per machine, Relatorios/Programa runs the outside
    // report program and Relatorios/Visualizador shows its listing.
    struct ParametrosRelatorioExterno {
        QString EmpProc, JuntaDt, TitularNome, NIRC, ContadorFone, ContadorFax, ContadorCPF, Complemento,
            InscMunicipal, CtaParam, CtaLiqDRE, CtaChaveDRE, LinhasPagina, BaseCalcIR, UsarIPI;
    };
    ParametrosRelatorioExterno ParametrosRelatorio() const;
    bool InverterResultadoRelatorioExterno() const;
    bool SaldosMesAMesRelatorioExterno() const;
    QString ProgramaRelatorios() const;
    QString VisualizadorRelatorios() const;
    // Per machine, Relatorios/ComandoImpressao takes the text of a report printed
    // fast to a character printer, "%p" the printer chosen ("lp -d %p -o raw").
    QString ComandoImpressaoTexto() const;

    // The SINTEGRA file: SINTEGRA_CONTATO, the contact person it names (empty by
    // default); PRODUTO_REPETIDO other than "N" (the default): the company's
    // documents may repeat a product, which the file does not allow.
    QString ContatoSintegra() const;
    bool ProdutoRepetidoPermitido() const;
    // The SINTEGRA file's records 88: the texts the state lays out itself, each
    // kept at most its width (a longer one stored by other means is cut).
    struct DadosRegistro88 {
        QString OutraEmpresa;  // SINTEGRA_88_OUTRA_EMPRESA, 151
        QString Pessoa;        // SINTEGRA_88_PESSOA, 113
        QString Contador;      // SINTEGRA_88_CONTADOR, 163
        QString Email;         // SINTEGRA_88_EMAIL, the contact e-mail, 50
    };
    static constexpr int LarguraOutraEmpresa88 = 151, LarguraPessoa88 = 113, LarguraContador88 = 163,
                         LarguraEmail88 = 50;
    DadosRegistro88 Registro88Sintegra() const;
    void GravarRegistro88Sintegra(const DadosRegistro88& dados);
    // VINCULO_CONTRAPARTIDA "C": of a pair the monthly routines post, only the
    // credit row points to its partner (the debit row keeps contra sequence 0).
    bool ContraPartidaSoNoCredito() const;
    // IPI_LF, the IPI setting of the fiscal-book conversion: "I" the IPI value counts
    // in the amount the ICMS exemption rules take away; "N" IPI is not filled; as
    // stored, trimmed and upper-case, empty by default.
    QString IpiLivroFiscal() const;
    // BASE_REDUZIDA "S": a per-CFOP book line whose ICMS base is below its goods
    // value takes the difference as exempt amount.
    bool BaseReduzida() const;
    // UF_PADRAO, the default state of a book line whose partner has none; the
    // processed company's PAEMPUF (quEmpProc) when unset.
    QString UFPadrao();
    // The book-entry window: LISTA_CLIENTES "N" keeps the client list from loading
    // every client (it shows the line's emitter only) and from switching with the
    // CFOP; CONTA_EMITENTE above 0 shows the emitter's account; PESQUISA_FORNECEDOR
    // "N" passes false to the supplier search.
    bool ListaClientes() const;
    int ContaEmitente() const;
    bool PesquisaFornecedor() const;
    // NOTA_SERVICO "P": an electronic invoice (series starting with "E") of
    // services alone is booked as one of products and services.
    bool NotaServicoComoProdutos() const;

    QSettings& ConfigMaquina() { return *m_machine; }

private:
    void LerConfigEmpresa();

    std::unique_ptr<QSettings> m_machine;
    QHash<QString, QString> m_configEmpresa;  // the active company's AUGC02CF rows
};

// The one instance, created by the main program.
extern TdmGlobal* dmGlobal;

// Whether the series (trimmed, any case) is one of the active company's
// electronic invoice (SERIES_NFE) or electronic service-invoice (SERIES_NFSE) series.
bool SerieNFe(const QString& serie);
bool SerieNFSe(const QString& serie);

}  // namespace ug
