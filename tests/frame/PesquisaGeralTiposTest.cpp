// The general lookup's kinds against the database: every configured kind opens,
// searches with nothing and with every row typed, counts what it lists and
// returns; the conditions, display rules and datasets the kinds bring.

#include "Controls.h"
#include "DbGrid.h"
#include "FrameFixture.h"
#include "SearchRows.h"
#include "TavoOut70.h"
#include "TavoPat70.h"
#include "uPesqGeralCtb.h"
#include "uPesqGeralCtbTipos.h"

#include <QTest>

using namespace ctb;
using namespace ctb::frame;

namespace {

// A few rows per table beside the sample company's; fixed-asset rows of company 1
// and one of company 3 each.
const char* const kLinhas[] = {
    "insert into ACEC1201 (CODIGO, DESCRICAO, CODFORNECEDOR, DESCONTO, COMISSAO) values ('003', 'Bebidas', '00002', 5, 2)",
    "insert into ACEC1301 (CODIGO, DESCRICAO, TIPO, MARCA, KG_POR_VOLUME_EMBALAGEM, MULTIPLICA_OU_DIVIDE, "
    "DESCONTO_NA_COLECAO) values ('C01', 'Verão', 'V', 'Marca A', 1.5, 'M', 10)",
    "insert into ACEC1301 (CODIGO, DESCRICAO, TIPO, MARCA) values ('C02', 'Inverno', 'I', 'Marca B')",
    "insert into ALFC2601 (CODIGO, DESCRICAO, MENSAGEM_1, MENSAGEM_2, MENSAGEM_3) "
    "values ('001', 'Isenção', 'Mensagem um', 'dois', 'três')",
    "insert into ALFC2601 (CODIGO, DESCRICAO, MENSAGEM_1) values ('002', 'Outra', 'Texto dois')",
    "insert into AFVT0101 (CODIGO, DESCRICAO, QUANTAS_VEZES, DESCONTO, ACRESCIMO, TP_FATURAMENTO) "
    "values ('01', 'A vista', 1, 2.5, 1234.5, 'F')",
    "insert into AFVT0101 (CODIGO, DESCRICAO, QUANTAS_VEZES, TP_FATURAMENTO) values ('02', 'Trinta dias', 3, 'M')",
    "insert into ACEC1401 (CODIGO, DESCRICAO) values ('L1', 'Depósito central')",
    "insert into ACEC1401 (CODIGO, DESCRICAO) values ('L2', 'Loja')",
    "insert into RAMO (COD_RAMO, DESC_RAMO) values ('R1', 'Incêndio')",
    "insert into RAMO (COD_RAMO, DESC_RAMO) values ('R2', 'Roubo')",
    "update AUGC1601 set REPRESENTANTE = '00002' where CODIGO = '0004'",
    "update AUGC19CC set CCOBSERVACAO = 'vendas' where CCCODIGO = 2",
    "insert into CADCOM (SEQUENCIA, DATA_VISITA, HORA_VISITA, RESUMIDA, PESSOA_CONTATO, COD_CLI, IDORIGEM) "
    "values (1, '2024-03-05', '14:30', 'Reunião de preços', 'Ana', '00001', 'F')",
    "insert into CADCOM (SEQUENCIA, DATA_VISITA, HORA_VISITA, RESUMIDA, PESSOA_CONTATO, COD_CLI, IDORIGEM) "
    "values (2, '2024-03-06', '09:15', 'Entrega atrasada', 'Bruno', '00002', 'F')",
    "insert into CADCOM (SEQUENCIA, DATA_VISITA, HORA_VISITA, RESUMIDA, PESSOA_CONTATO, COD_CLI, IDORIGEM) "
    "values (3, '2024-03-05', '10:00', 'Reunião com cliente', 'Ana', '00001', 'C')",
    "insert into AUGC0901 (CODIGO_BANCO, NOME_BANCO, ENDERECO, COD_AGENCIA, CONTATO, ESTADO, NOME_ABREV, "
    "NUMERO_CONTA_CORRENTE) values ('237', 'Banco Bradesco S.A.', 'Avenida Paulista, 1000', '0123', 'Carlos', 'SP', "
    "'BRA', '99-1')",
    "insert into AFVC0901 (COD_OP, COD_NATUREZA, DESC_OP_NF, DESC_NATUREZA, TIPO_OP, ASSUME_ICMS_SN, ICMS) "
    "values ('5102', '5102', 'Venda', 'Venda de mercadoria', 'S', 'S', 1234.5)",
    "insert into AFVC0901 (COD_OP, COD_NATUREZA, DESC_OP_NF, DESC_NATUREZA, TIPO_OP, ASSUME_ICMS_SN, ICMS) "
    "values ('1102', '1102', 'Compra', 'Compra para comercialização', 'E', 'N', 17)",
    "insert into AGPC7601 (MOEDA, DESCRICAO, ANO_MES) values ('01', 'Dólar', '202403')",
    "insert into ACXC9001 (CONTA, DESCRICAO, CONTA_CONTABIL, TIPO_CONTA, LOCAL, CONTA_DE_BANCO, CONTRA_PARTIDA) "
    "values ('000001', 'Caixa geral', '1.1.1.01.001', 'D', '01', 'N', '2.1.1.01.001')",
    "insert into ACXC9001 (CONTA, DESCRICAO, CONTA_CONTABIL, TIPO_CONTA, LOCAL, CONTA_DE_BANCO, CONTRA_PARTIDA) "
    "values ('000002', 'Banco do Brasil', '1.1.1.02.001', 'C', '01', 'S', '2.1.1.01.002')",
    "insert into AAFC86PE (PACODIGO, PECODIGO, PEDESCRICAO, PEOBSERVACAO) values (1, 'E1', 'Máquinas', 'obs')",
    "insert into AAFC86PE (PACODIGO, PECODIGO, PEDESCRICAO) values (1, 'E2', 'Veículos')",
    "insert into AAFC86PE (PACODIGO, PECODIGO, PEDESCRICAO) values (3, 'E3', 'Imóveis')",
    "insert into AAFC87PL (PACODIGO, PLCODIGO, PLDESCRICAO) values (1, 'P1', 'Matriz')",
    "insert into AAFC87PL (PACODIGO, PLCODIGO, PLDESCRICAO) values (1, 'P2', 'Filial')",
    "insert into AAFC87PL (PACODIGO, PLCODIGO, PLDESCRICAO) values (3, 'P3', 'Outra')",
    "insert into AAFC82PU (PACODIGO, PUCODIGO, PUDESCRICAO, PUTIPO) values (1, 1, 'Máquinas e equipamentos', 'M')",
    "insert into AAFC82PU (PACODIGO, PUCODIGO, PUDESCRICAO, PUTIPO) values (1, 2, 'Veículos', 'V')",
    "insert into AAFC82PU (PACODIGO, PUCODIGO, PUDESCRICAO, PUTIPO) values (3, 3, 'Outros', 'O')",
    "insert into AAFC89PP (PACODIGO, PPCODIGO, PPDESCRICAO, FOCODIGO) values (1, 'PL1', 'Planta principal', '00002')",
    "insert into AAFC89PP (PACODIGO, PPCODIGO, PPDESCRICAO) values (1, 'PL2', 'Depósito')",
    "insert into AAFC89PP (PACODIGO, PPCODIGO, PPDESCRICAO) values (3, 'PL3', 'Outra')",
    "insert into AAFC90PO (PACODIGO, POCODIGO, PODESCRICAO, FOCODIGO, RACODIGO, PODATACONTRATO, PODATAVENCIMENTO, "
    "POVALORSEGURADO, PONUMEROPARCELAS, POVALORPARCELAS) "
    "values (1, 'AP1', 'Apólice incêndio', '00002', 'R1', '2024-01-10', '2025-01-10', 100000, 12, 8333.33)",
    "insert into AAFC90PO (PACODIGO, POCODIGO, PODESCRICAO, FOCODIGO, RACODIGO, PODATACONTRATO, PODATAVENCIMENTO) "
    "values (1, 'AP2', 'Apólice roubo', '00001', 'R2', '2024-02-01', '2025-02-01')",
    "insert into AAFC90PO (PACODIGO, POCODIGO, PODESCRICAO) values (3, 'AP3', 'Outra')",
    "insert into AAFC80PF (PACODIGO, PFCODIGO, PFCODIGOIPC, PFDESCRICAO, PUCODIGO, PFTIPO, PFSALDO, PFTAXA) "
    "values (1, '1.2.01', 'IPC1', 'Máquinas', 1, 'A', 'D', 10)",
    "insert into AAFC80PF (PACODIGO, PFCODIGO, PFCODIGOIPC, PFDESCRICAO, PUCODIGO, PFTIPO, PFSALDO, PFTAXA) "
    "values (1, '1.2.02', 'IPC2', 'Veículos', 2, 'A', 'C', 20)",
    "insert into AAFC80PF (PACODIGO, PFCODIGO, PFDESCRICAO, PUCODIGO) values (3, '1.2.03', 'Outra', 3)",
    "insert into AAFC83PI (PACODIGO, PICODIGO, PIDESCRICAO, PIPATRIMONIO, PIINCORPORACAO, PFCODIGO, PLCODIGO, "
    "PECODIGO, PPCODIGO, POCODIGO, PIVALORAQUISICAO, PIDATAINICIO) "
    "values (1, 1, 'Torno mecânico', 'PAT-001', 10, '1.2.01', 'P1', 'E1', 'PL1', 'AP1', 50000, '2024-01-15')",
    "insert into AAFC83PI (PACODIGO, PICODIGO, PIDESCRICAO, PIPATRIMONIO, PIINCORPORACAO, PFCODIGO, PLCODIGO, "
    "PECODIGO, PPCODIGO, POCODIGO, PIVALORAQUISICAO, PIDATAINICIO, PIDATABAIXA) "
    "values (1, 2, 'Caminhão', 'PAT-002', 11, '1.2.02', 'P2', 'E2', 'PL2', 'AP2', 90000, '2024-02-01', '2024-03-01')",
    "insert into AAFC83PI (PACODIGO, PICODIGO, PIDESCRICAO, PIPATRIMONIO) values (3, 3, 'Outro', 'PAT-003')",
    "insert into AAFC91PB (PACODIGO, PBCODIGO, PBHISTORICO, PICODIGO, PBDATA, PBQUANTIDADE, PBVALOR, PBPRECOVENDA) "
    "values (1, 1, 'Baixa por venda', 2, '2024-03-01', 1, 50000, 55000)",
    "insert into AAFC91PB (PACODIGO, PBCODIGO, PBHISTORICO, PICODIGO, PBDATA, PBQUANTIDADE, PBVALOR) "
    "values (1, 2, 'Baixa por perda', 1, '2024-03-10', 1, 100)",
    "insert into AAFC91PB (PACODIGO, PBCODIGO, PBHISTORICO, PICODIGO) values (3, 3, 'Outra', 3)",
    "insert into AAFC91PT (PACODIGO, PTCODIGO, PTHISTORICO, PACODIGODESTINO, PICODIGO, PLCODIGO, CCCODIGO, PTDATA, "
    "PTDATAINCORPORACAO, PTDATADEPRECIACAO, PTQUANTIDADE, PTVALOR, PTTAXA) "
    "values (1, 1, 'Transferência para filial', 1, 1, 'P2', 2, '2024-03-05', '2024-03-05', '2024-04-01', 1, 1000, 10)",
    "insert into AAFC91PT (PACODIGO, PTCODIGO, PTHISTORICO, PICODIGO, PLCODIGO, CCCODIGO, PTDATA, PTVALOR) "
    "values (1, 2, 'Transferência interna', 2, 'P1', 1, '2024-03-06', 500)",
    "insert into AAFC91PT (PACODIGO, PTCODIGO, PTHISTORICO, PICODIGO) values (3, 3, 'Outra', 3)",
    "insert into AAFC84PZ (PACODIGO, PZPERIODO, PICODIGO, PZDEPVALOR, PZDEPMOEDA, MOCODIGO) "
    "values (1, '2024-01-31', 1, 100, 10, '1')",
    "insert into AAFC84PZ (PACODIGO, PZPERIODO, PICODIGO, PZDEPVALOR, PZDEPMOEDA, MOCODIGO) "
    "values (1, '2024-02-29', 1, 200, 20, '1')",
    "insert into AAFC84PZ (PACODIGO, PZPERIODO, PICODIGO, PZDEPVALOR, PZDEPMOEDA, MOCODIGO) "
    "values (3, '2024-01-31', 3, 100, 10, '1')",
    "insert into AUGC20EV (EVCODIGO, EVPLACA, EVMODELO, EVID, EVCHASSI) values (1, 'ABC1D23', 'Fiorino', 'C', '9BD1234567')",
    "insert into AUGC20EV (EVCODIGO, EVPLACA, EVMODELO, EVID, EVCHASSI) values (2, 'XYZ9K88', 'Empilhadeira', 'E', 'EMP0001')",
    "insert into AUGC20IV (IVCODIGO, IVDESCRICAO, IVFREQTIPO, IVFREQ) values (1, 'Óleo do motor', 'K', 10000)",
    "insert into AUGC20IV (IVCODIGO, IVDESCRICAO, IVFREQTIPO, IVFREQ) values (2, 'Pneus', 'M', 6)",
    "insert into ACEC11IN (INCODIGO, FOCODIGO, INCONTATO, INASSUNTO, INTEXTO) "
    "values (1, '00002', 'João', 'Cotação de frete', 'Favor enviar a cotação')",
    "insert into ACEC11IN (INCODIGO, FOCODIGO, INCONTATO, INASSUNTO, INTEXTO) values (2, '00001', 'Maria', 'Pedido', 'Texto')",
    "insert into AUGC16RT (RCCODIGO, FOCODIGO, RTVALOR) values ('0004', '00002', 150)",
    "insert into AUGC16RT (RCCODIGO, FOCODIGO, RTVALOR) values ('0001', '00002', 90)",
    "insert into AUGC16RT (RCCODIGO, FOCODIGO, RTVALOR) values ('0004', '00001', 200)",
    "insert into ALFM2001 (CODIGO, NUMERO_DOCUMENTO, EMITENTE, DATA_MOV_ENT, VALOR_CONTABIL, AUX1, IAUX2) "
    "values (101, '000101', '00001', '2024-03-05', 150, 'ISS', 1)",
    "insert into ALFM2001 (CODIGO, NUMERO_DOCUMENTO, EMITENTE, DATA_MOV_ENT, VALOR_CONTABIL, AUX1, IAUX2) "
    "values (102, '000102', '00002', '2024-03-10', 2500.5, 'ISS', 1)",
    "insert into ALFM2001 (CODIGO, NUMERO_DOCUMENTO, EMITENTE, DATA_MOV_ENT, VALOR_CONTABIL, AUX1, IAUX2) "
    "values (104, '000104', '00003', '2024-03-12', 150, 'IMP', 1)",
};

// The kinds that have no configuration.
const int kSemConfiguracao[] = {tpProduto,        tpStatus,      tpCliente,         tpContatoCliente, tpHalvoPreview,
                                tpAtecDefeito,    tpAtecEquipamento, tpFornecedor, tpCtbConta};

}  // namespace

// Fixture for the lookup's kinds: each test starts with the rows of kLinhas added to what
// FrameTest prepares. The helpers split the work: selecionar opens a kind's dialog and runs the
// test's steps inside it, digita enters masked text by keystroke, and pesquisa runs a search and
// compares the grid with the status line. Expected counts in the tests rest on these rows, so
// adding or removing one in kLinhas changes the numbers in the case tables.
class PesquisaGeralTiposTest : public FrameTest {
protected:
    // The base goes first because the inserts run through dm. The rows go in one by one in array
    // order, and the updates among them change rows that the base data must already hold, such as
    // city '0004'.
    void SetUp() override
    {
        FrameTest::SetUp();
        // A skip raised in the base SetUp ends that function and not this one, so it has to be
        // asked for here; without the check the inserts would still run in a test already marked
        // as skipped.
        if (IsSkipped())
            return;
        // The literals hold accented text in UTF-8, so they are converted explicitly; the tests
        // later compare names such as 'Torno mecânico' with what comes back from the database.
        for (const char* sql : kLinhas)
            dm->Database1.execute(QString::fromUtf8(sql));
        data();
    }

    // A lookup of that kind through the export; `act` drives the dialog, which ends
    // with `result` unless act ended it.
    bool selecionar(int tipo, std::function<void(TfmPesquisaGeralCtb&)> act, ui::ModalResult result,
                    QString& codigo, const QString& campo = QString())
    {
        // Receive the second and third returned values, for which no column is asked here; the
        // tests that use this helper look at codigo alone.
        QString d, e;
        // The expectation must stand before the call below, since the dialog runs inside that call
        // and the driver needs to know by then what to do with it. The lambda keeps its own copy
        // of act. The cast relies on the form's name: whatever opens as fmPesquisaGeralCtb is
        // taken to be a TfmPesquisaGeralCtb.
        driver.expectForm(
            "fmPesquisaGeralCtb", [act](ui::Form& f) { act(static_cast<TfmPesquisaGeralCtb&>(f)); }, result);
        return SelecionaPesquisaGeralCtb(tipo, codigo, d, e, campo, "", "");
    }

    // Typed as a user types, from the edit's first position (a date row takes digits).
    static void digita(ui::MaskEdit& e, const QString& text)
    {
        // Old content is removed and the cursor put at 0 before the keys are sent, because
        // keystrokes land where the cursor stands. This also lets a test call digita twice on the
        // same edit, with the second text replacing the first.
        e.clear();
        e.setFocus();
        e.setCursorPosition(0);
        QTest::keyClicks(&e, text);
    }

    // Searches with what the rows hold; checks the count against the rows listed.
    static int pesquisa(TfmPesquisaGeralCtb& f)
    {
        // The grid is counted after the click and the panel text is built from that count, so a
        // status line that disagrees with the list fails here whichever test is running. The count
        // is returned for the caller to compare with its own expectation.
        f.bbPesquisa->click();
        const int linhas = gridRows(*f.dbgdGeral);
        EXPECT_EQ(f.stInformacao->panelText(1), QString("Registros Encontrados: %1").arg(linhas));
        return linhas;
    }
};

// Runs one scenario over a table of kinds: open the dialog, search with empty rows, compare the
// grid with the configuration, fill all search rows, expect one hit and accept it by double click.
// A new configured kind needs a case here and rows in kLinhas that make its two searches come out
// as stated.
TEST_F(PesquisaGeralTiposTest, EveryConfiguredKindSearchesWithNothingAndWithEveryRowTyped)
{
    const struct Caso {
        int tipo;
        const char* titulo;
        // Counts rows after the kind's fixed condition. For tpPatEspecie three rows are inserted
        // but 2 are expected, since E3 belongs to company 3; for tpContatoFornecedor three are
        // inserted and 2 expected, since contact 3 has IDORIGEM 'C'.
        int semNada;         // rows listed with nothing typed (company 1 active)
        // The order is that of the configuration's search rows. For supplier contacts, "reun",
        // "planalto", "ana" and "050324" are summary, supplier, person and visit date, which
        // together leave contact 1. Most texts are lower-case fragments, so the cases also show
        // that a part of the value is enough and that case does not matter.
        QStringList textos;  // one per search row; a date row's digits as typed
        const char* campo;   // the column asked back
        // Compared as text, also where the column is numeric: asset 2 is expected back as "2".
        const char* codigo;  // its value in the one row every row typed finds
    } casos[] = {
        {tpGrupo, "Pesquisa de Grupos de Estoque", 3, {"bebi", "sul", "003"}, "Codigo", "003"},
        {tpColecao, "Pesquisa de Coleção & Embalagem", 2, {"C01", "ver", "V", "A"}, "codigo", "C01"},
        {tpMensagem, "Pesquisa de Mensagens", 2, {"isen", "um"}, "Codigo", "001"},
        {tpTabVenc, "Pesquisa de Tabela de Vencimento", 2, {"01", "vista", "1"}, "codigo", "01"},
        {tpLocal, "Pesquisa de Locais de Estoque", 2, {"L1", "central"}, "Codigo", "L1"},
        {tpRamo, "Pesquisa de Ramos ", 2, {"R1", "ndio"}, "Cod_Ramo", "R1"},
        {tpCidade, "Pesquisa de Cidades", 5, {"join", "sul", "SUL", "SC"}, "Codigo", "0004"},
        {tpCCusto, "Pesquisa de Centro de Custo", 3, {"2", "comer", "vend"}, "cccodigo", "2"},
        {tpContatoFornecedor, "Pesquisa de Contatos com Fornecedores", 2, {"reun", "planalto", "ana", "050324"},
         "sequencia", "1"},
        {tpBanco, "Pesquisa de Bancos", 2, {"bradesco", "paulista", "0123", "237", "carlos"}, "codigo_Banco", "237"},
        {tpLFOperacao, "Pesquisa de Natureza de Operação (CFOP)", 9, {"05102", "terceiros"}, "Codigo_operacao",
         "05102"},
        {tpOperacao, "Pesquisa de Operações", 2, {"5102", "5102", "venda", "mercadoria", "S"}, "Cod_op", "5102"},
        {tpCFiscal, "Pesquisa de Classificação Fiscal", 3, {"2", "feij", "0713"}, "codigo", "2"},
        {tpMoeda, "Pesquisa de Moeda", 3, {"01", "lar", "202403"}, "moeda", "01"},
        {tpCXConta, "Pesquisa Contas do Fluxo de Caixa", 2, {"000002", "brasil", "1.1.1.02", "C"}, "conta", "000002"},
        {tpCtbHistorico, "Pesquisa de Histórico Padrão", 10, {"3", "mercadorias", "A"}, "hccodigo", "3"},
        {tpPatEspecie, "Pesquisa de Espécie", 2, {"E1", "quinas"}, "pecodigo", "E1"},
        {tpPatLocal, "Pesquisa de Locais", 2, {"P1", "matriz"}, "plcodigo", "P1"},
        {tpPatGrupo, "Pesquisa de Grupos Patrimoniais", 2, {"1", "equip", "M"}, "pucodigo", "1"},
        {tpPatPlanta, "Pesquisa de Plantas para Seguro", 2, {"PL1", "principal", "sul"}, "ppcodigo", "PL1"},
        {tpPatApolice, "Pesquisa de Apólice para Seguro", 2, {"AP1", "inc", "100124", "100125", "sul"}, "pocodigo",
         "AP1"},
        {tpPatContasAF, "Pesquisa de Contas do Ativo Fixo", 2, {"1.2.01", "IPC1", "quinas", "D"}, "pfcodigo",
         "1.2.01"},
        {tpPatAtivoFixo, "Pesquisa do Ativo Fixo", 2, {"2", "caminh", "PAT-002", "11", "010224", "010324"},
         "picodigo", "2"},
        {tpPatTransBaixa, "Pesquisa de Transações de Baixa", 2, {"1", "venda", "010324", "50000"}, "pbcodigo", "1"},
        {TpPatTransTransferencia, "Pesquisa de Transações de Transferência", 2, {"1", "filial", "050324", "1000"},
         "ptcodigo", "1"},
        {TpPatRazao, "Pesquisa de Razão do Patrimônio", 2, {"290224", "PAT-001", "torno", "200", "20", "1"},
         "piCodigo", "1"},
        {TpVeiculo, "Pesquisa de Veículos e Equipamentos", 2, {"1", "ABC", "fior", "C", "9BD"}, "EVCODIGO", "1"},
        {TpItensVerificacaoVeiculoEqui, "Pesquisa de Veículos e Equipamentos", 2, {"2", "pneu", "M", "6"},
         "IVCODIGO", "2"},
        {TpOutRequisicaoInformacao, "Pesquisa de Requisição de Informação", 2,
         {"1", "sul", "jo", "frete", "enviar"}, "incodigo", "1"},
        {TpCidadesXTransportadoras, "Pesquisa de Cidades X Transportadoras", 3, {"join", "sul", "150"}, "rcCodigo",
         "0004"},
        {TpLancamentoISSQNctb, "Consulta aos Lançamentos de ISSQN", 2, {"101", "000101", "00001", "050324", "150"},
         "CODIGO", "101"},
    };
    // Keeps the table complete: a kind that gains a configuration without a case here makes the
    // two numbers differ. The 31 cases and the 9 kinds of kSemConfiguracao together make up the 40
    // numbers walked, so a kind numbered 40 or above needs a higher bound.
    int configurados = 0;
    for (int t = 0; t < 40; ++t)
        configurados += TipoPesquisaConfigurado(t) != nullptr;
    EXPECT_EQ(configurados, int(std::size(casos)));

    for (const auto& c : casos) {
        SCOPED_TRACE(c.titulo);
        const TipoPesquisaCtb* tipo = TipoPesquisaConfigurado(c.tipo);
        // Stops the test before the pointer is followed on the next line.
        ASSERT_NE(tipo, nullptr);
        const ConfiguracaoPesquisa& k = tipo->configuracao;
        // The loop that types indexes the configuration's rows and the dialog's edits by the
        // position of the text, so the sizes must agree before the dialog is opened.
        ASSERT_EQ(k.linhas.size(), size_t(c.textos.size()));
        // A value that no case expects, so the comparison after the dialog proves that the lookup
        // really wrote the code.
        QString codigo = "antes";
        EXPECT_TRUE(selecionar(
            c.tipo,
            [&](TfmPesquisaGeralCtb& f) {
                EXPECT_EQ(f.caption(), QString::fromUtf8(c.titulo));
                // The edits are still empty at this point; this must come before the typing below,
                // or the count would already be narrowed.
                EXPECT_EQ(pesquisa(f), c.semNada);
                // Every grid column as listed, bound to a column of the result.
                ASSERT_EQ(f.dbgdGeral->columnCount(), int(k.grade.size()));
                // Titles and widths must follow the configuration in the same order. The field
                // check catches a column whose name the query does not return, which would
                // otherwise show up as an empty column. It needs the search above, because the
                // result's fields are looked up in quConsulta.
                for (int j = 0; j < int(k.grade.size()); ++j) {
                    const auto& coluna = f.dbgdGeral->column(j);
                    EXPECT_EQ(coluna.title(), k.grade[j].titulo);
                    EXPECT_EQ(coluna.width(), k.grade[j].largura);
                    EXPECT_NE(f.quConsulta.findField(coluna.fieldName()), nullptr) << coluna.fieldName().toStdString();
                }
                for (int i = 0; i < c.textos.size(); ++i) {
                    // Rows of type "D" get real keystrokes, so that the mask puts the digits in
                    // place: "050324" becomes 05/03/24. The other rows accept their text directly.
                    if (k.linhas[i].tipo == "D")
                        digita(*f.mdCampo[i], c.textos[i]);
                    else
                        f.mdCampo[i]->setText(c.textos[i]);
                }
                EXPECT_EQ(pesquisa(f), 1);
                // Accepts the current row and closes the dialog, which is why the driver is given
                // ModalResult::None: the steps end the dialog themselves. With one row found, the
                // current row is the expected one.
                f.dbgdGeral->OnDblClick();
            },
            ui::ModalResult::None, codigo, c.campo));
        EXPECT_EQ(codigo, c.codigo);
    }
    // One dialog per case and no more: a kind that opened a second window, or none, would show
    // here.
    EXPECT_EQ(driver.seen().size(), std::size(casos));
}

// For these kinds the export must answer false without opening anything. No form is announced to
// the driver, and its list of seen forms must stay empty.
TEST_F(PesquisaGeralTiposTest, KindsWithoutAConfigurationReturnAtOnce)
{
    // The same string is passed below as code, description and extra value, so a write to any of
    // the three outputs would show in the one comparison after the loop.
    QString codigo = "a";
    for (int tipo : kSemConfiguracao) {
        EXPECT_EQ(TipoPesquisaConfigurado(tipo), nullptr) << tipo;
        EXPECT_FALSE(SelecionaPesquisaGeralCtb(tipo, codigo, codigo, codigo, "CODIGO", "", "")) << tipo;
    }
    EXPECT_EQ(codigo, "a");
    EXPECT_TRUE(driver.seen().empty());
}

// Checks the company filter at both levels, the condition text and the rows listed. A positive
// company number restricts the rows; 0 and -1 add no condition, so E1, E2 and E3 of both companies
// appear.
TEST_F(PesquisaGeralTiposTest, FixedAssetKindsSeeTheActiveCompanysRowsOnly)
{
    const struct Caso {
        int empresa;
        QStringList codigos;
    } casos[] = {{3, {"E3"}}, {1, {"E1", "E2"}}, {0, {"E1", "E2", "E3"}}, {-1, {"E1", "E2", "E3"}}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.empresa);
        // Set before the dialog is opened, since the condition is expected to be in place as soon
        // as the steps run. It is shared state, so each pass sets it again.
        ug::dmGlobal->iEmpresaAtiva = c.empresa;
        QString codigo;
        selecionar(
            tpPatEspecie,
            [&](TfmPesquisaGeralCtb& f) {
                // Read while the dialog is open, because the condition exists just for that time:
                // after the dialog ends, the check at the foot of the loop expects the global to
                // be empty again, so that it cannot leak into the next lookup.
                EXPECT_EQ(sInstrucaoSQLObrigatoria,
                          c.empresa > 0 ? QString("Where AAFC86PE.paCodigo=%1").arg(c.empresa) : QString());
                f.bbPesquisa->click();
                EXPECT_EQ(columnOf(f.quConsulta, "PECODIGO"), c.codigos);
                EXPECT_EQ(f.stInformacao->panelText(1), QString("Registros Encontrados: %1").arg(c.codigos.size()));
            },
            ui::ModalResult::Cancel, codigo);
        EXPECT_EQ(sInstrucaoSQLObrigatoria, "");
    }
}

// Company 3 gets rows with the same codes as company 1 but other descriptions, so a join that
// compares the code and forgets the company is caught twice. Account '1.2.01' of company 1 has
// group 1, which both companies now own: joined by code alone it would be listed twice, giving 3
// rows instead of 2, and one of them would read "Grupo da 3".
TEST_F(PesquisaGeralTiposTest, FixedAssetKindsJoinTheirRegistersByCompanyAndCode)
{
    // Company 3 keeps registers of its own under company 1's codes.
    for (const char* sql : {
             "insert into AAFC82PU (PACODIGO, PUCODIGO, PUDESCRICAO) values (3, 1, 'Grupo da 3')",
             "insert into AAFC80PF (PACODIGO, PFCODIGO, PFDESCRICAO, PUCODIGO) values (3, '1.2.01', 'Conta da 3', 1)",
             "insert into AAFC87PL (PACODIGO, PLCODIGO, PLDESCRICAO) values (3, 'P1', 'Local P1 da 3')",
             "insert into AAFC87PL (PACODIGO, PLCODIGO, PLDESCRICAO) values (3, 'P2', 'Local P2 da 3')",
             "insert into AAFC86PE (PACODIGO, PECODIGO, PEDESCRICAO) values (3, 'E1', 'Espécie da 3')",
             "insert into AAFC89PP (PACODIGO, PPCODIGO, PPDESCRICAO) values (3, 'PL1', 'Planta da 3')",
             "insert into AAFC90PO (PACODIGO, POCODIGO, PODESCRICAO) values (3, 'AP1', 'Apólice da 3')",
             "insert into AAFC83PI (PACODIGO, PICODIGO, PIDESCRICAO, PFCODIGO, PLCODIGO, PECODIGO, PPCODIGO, POCODIGO) "
             "values (3, 1, 'Torno da 3', '1.2.01', 'P1', 'E1', 'PL1', 'AP1')",
             "insert into AAFC91PB (PACODIGO, PBCODIGO, PBHISTORICO, PICODIGO) values (3, 2, 'Baixa da 3', 1)",
             "insert into AAFC91PT (PACODIGO, PTCODIGO, PTHISTORICO, PICODIGO, PLCODIGO) values (3, 1, 'Da 3', 1, 'P2')",
             "insert into AAFC84PZ (PACODIGO, PZPERIODO, PICODIGO) values (3, '2024-02-29', 1)",
             // Each company sends its lathe to the other's place.
             "insert into AAFC91PT (PACODIGO, PTCODIGO, PTHISTORICO, PACODIGODESTINO, PICODIGO, PLCODIGO) "
             "values (1, 4, 'Para a 3', 3, 1, 'P1')",
             "insert into AAFC91PT (PACODIGO, PTCODIGO, PTHISTORICO, PACODIGODESTINO, PICODIGO, PLCODIGO) "
             "values (3, 4, 'Para a 1', 1, 1, 'P2')",
         })
        dm->Database1.execute(sql);
    const struct Caso {
        int tipo;
        // Index of the search row that takes the code. It is 0 in all cases, but for TpPatRazao
        // that row holds the period, so "290224" is typed as a date.
        int linha;
        const char* codigo;  // typed in that row: the same code in both companies
        int linhas1, linhas3;  // rows listed with nothing typed
        // The first text is expected with company 1 active, the second with company 3. Transfer 4
        // of company 1 goes to company 3 with place 'P1', so it shows "Local P1 da 3" while its
        // asset stays "Torno mecânico". Transfer 1 of company 3 names no destination, and its
        // place 'P2' is then looked up in company 3 itself, as "Local P2 da 3".
        std::vector<std::pair<const char*, std::pair<const char*, const char*>>> juntas;  // field: company 1, 3
    } casos[] = {
        {tpPatContasAF, 0, "1.2.01", 2, 2, {{"PUDESCRICAO", {"Máquinas e equipamentos", "Grupo da 3"}}}},
        {tpPatAtivoFixo, 0, "1", 2, 2,
         {{"PFDESCRICAO", {"Máquinas", "Conta da 3"}},
          {"PLDESCRICAO", {"Matriz", "Local P1 da 3"}},
          {"PEDESCRICAO", {"Máquinas", "Espécie da 3"}},
          {"PPDESCRICAO", {"Planta principal", "Planta da 3"}},
          {"PODESCRICAO", {"Apólice incêndio", "Apólice da 3"}}}},
        {tpPatTransBaixa, 0, "2", 2, 2, {{"PIDESCRICAO", {"Torno mecânico", "Torno da 3"}}}},
        {TpPatTransTransferencia, 0, "1", 3, 3,
         {{"PIDESCRICAO", {"Torno mecânico", "Torno da 3"}}, {"PLDESCRICAO", {"Filial", "Local P2 da 3"}}}},
        // The place a transfer names is the destination company's; the asset is its own.
        {TpPatTransTransferencia, 0, "4", 3, 3,
         {{"PIDESCRICAO", {"Torno mecânico", "Torno da 3"}}, {"PLDESCRICAO", {"Local P1 da 3", "Filial"}}}},
        {TpPatRazao, 0, "290224", 2, 2, {{"PIDESCRICAO", {"Torno mecânico", "Torno da 3"}}}},
    };
    // The whole table runs once per company, so each case is seen from both sides with the same
    // typed code.
    for (const int empresa : {1, 3}) {
        ug::dmGlobal->iEmpresaAtiva = empresa;
        for (const auto& c : casos) {
            SCOPED_TRACE(QString("empresa %1, tipo %2").arg(empresa).arg(c.tipo).toStdString());
            QString codigo;
            selecionar(
                c.tipo,
                [&](TfmPesquisaGeralCtb& f) {
                    // The empty search comes first because it shows doubled rows: a register
                    // matched in both companies raises this count even where the typed search
                    // might still look right.
                    EXPECT_EQ(pesquisa(f), empresa == 1 ? c.linhas1 : c.linhas3);
                    if (TipoPesquisaConfigurado(c.tipo)->configuracao.linhas[c.linha].tipo == "D")
                        digita(*f.mdCampo[c.linha], c.codigo);
                    else
                        f.mdCampo[c.linha]->setText(c.codigo);
                    // The field values below come from the current record, so they mean something
                    // when exactly one row is left; otherwise the steps stop here.
                    ASSERT_EQ(pesquisa(f), 1);
                    for (const auto& [campo, valores] : c.juntas)
                        EXPECT_EQ(f.quConsulta.fieldByName(campo).asString(),
                                  QString::fromUtf8(empresa == 1 ? valores.first : valores.second))
                            << campo;
                },
                ui::ModalResult::Cancel, codigo);
        }
    }
}

// Covers the fixed condition on IDORIGEM and the date row. Contacts 1 and 3 share the person 'Ana'
// and the date 2024-03-05 but differ in origin, so neither search may bring number 3.
TEST_F(PesquisaGeralTiposTest, SupplierContactsListOnlySuppliersAndMatchADateAsADate)
{
    QString codigo;
    selecionar(
        tpContatoFornecedor,
        [&](TfmPesquisaGeralCtb& f) {
            EXPECT_EQ(sInstrucaoSQLObrigatoria, " Where  (cadcom.idOrigem = 'F')");
            // A customer contact never shows, whatever the rows hold.
            f.mdCampo[2]->setText("ana");
            f.bbPesquisa->click();
            EXPECT_EQ(columnOf(f.quConsulta, "SEQUENCIA"), QStringList{"1"});
            // Emptied so that the date alone restricts the next searches; with "ana" left in, the
            // search for 06/03/24 would miss contact 2, whose person is 'Bruno'.
            f.mdCampo[2]->clear();
            digita(*f.mdCampo[3], "050324");
            // The stored text keeps the separators of the mask and the two-digit year as typed;
            // the search still has to match it with the full date 2024-03-05.
            EXPECT_EQ(f.mdCampo[3]->storedText(), "05/03/24");
            f.bbPesquisa->click();
            EXPECT_EQ(columnOf(f.quConsulta, "SEQUENCIA"), QStringList{"1"});
            digita(*f.mdCampo[3], "060324");
            f.bbPesquisa->click();
            EXPECT_EQ(columnOf(f.quConsulta, "SEQUENCIA"), QStringList{"2"});
            // displayText is the formatted value: 2024-03-06 is shown with day first and a
            // two-digit year. FNOME, read further down, comes from the supplier whose code '00002'
            // stands in the contact's COD_CLI.
            EXPECT_EQ(f.quConsulta.fieldByName("DATA_VISITA").displayText(), "06/03/24");
            EXPECT_EQ(f.quConsulta.fieldByName("HORA_VISITA").displayText(), "09:15");
            EXPECT_EQ(f.quConsulta.fieldByName("FNOME").asString(), "Transportes Rápido Sul Ltda");
        },
        ui::ModalResult::Cancel, codigo);
}

// The button of the second search row opens another lookup on top of this one and brings back the
// supplier's name, not its code. That name then filters the cities as text, and "fnome" asked as
// return column makes the final result a name as well.
TEST_F(PesquisaGeralTiposTest, TheCitysSupplierButtonFillsRepresentanteMatchedAsText)
{
    QString codigo;
    EXPECT_TRUE(selecionar(
        tpCidade,
        [&](TfmPesquisaGeralCtb& f) {
            EXPECT_EQ(f.laCampo[1]->text(), "Representante");
            // isVisibleTo asks whether the button would show if the form were shown, so the answer
            // does not depend on the form's own state on screen. The rows 0, 2 and 3 have no
            // lookup behind them and must keep their button hidden.
            EXPECT_TRUE(f.sbPesq[1]->isVisibleTo(&f));
            for (int i : {0, 2, 3})
                EXPECT_FALSE(f.sbPesq[i]->isVisibleTo(&f)) << i;
            // A second expectation inside the steps of the first: it must be set before the click,
            // since the inner dialog runs during that click. Typing "00002" narrows its list to
            // the supplier and the double click returns it.
            driver.expectForm("fmPesquisaGeral", [](ui::Form& s) {
                s.findChild<ui::Edit*>("edFiltro")->setText("00002");
                s.findChild<ui::DbGrid*>("dbgdPesquisa")->OnDblClick();
            }, ui::ModalResult::None);
            f.sbPesq[1]->click();
            EXPECT_EQ(f.mdCampo[1]->text(), "Transportes Rápido Sul Ltda");
            f.bbPesquisa->click();
            // Joinville is city '0004', which kLinhas gives REPRESENTANTE '00002'; the supplier's
            // name put in the row by the button therefore leads to this one city.
            EXPECT_EQ(columnOf(f.quConsulta, "NOME"), QStringList{"Joinville"});
            f.dbgdGeral->OnDblClick();
        },
        ui::ModalResult::None, codigo, "fnome"));
    EXPECT_EQ(codigo, "Transportes Rápido Sul Ltda");
}

// The titles and widths are written out here instead of being read from the configuration, so an
// unintended change of the configuration itself fails this test, which the general comparison over
// all kinds would let pass.
TEST_F(PesquisaGeralTiposTest, TransfersShowTwelveColumnsWithTheirWidths)
{
    const struct {
        const char* titulo;
        int largura;
    } colunas[] = {{"Código", 70},          {"Histórico", 300},       {"Empresa Destino", 200}, {"Ativo Fixo", 200},
                   {"Local", 200},          {"Centro de Custo", 200}, {"Data", 200},            {"Data Incorp.", 80},
                   {"Data Deprec.", 80},    {"Qtde.", 80},            {"Valor", 60},            {"Taxa", 70}};
    QString codigo;
    selecionar(
        TpPatTransTransferencia,
        [&](TfmPesquisaGeralCtb& f) {
            // Ends the steps if the count is off, since the loop below asks for columns 0 to 11.
            ASSERT_EQ(f.dbgdGeral->columnCount(), 12);
            for (int j = 0; j < 12; ++j) {
                EXPECT_EQ(f.dbgdGeral->column(j).title(), QString::fromUtf8(colunas[j].titulo)) << j;
                EXPECT_EQ(f.dbgdGeral->column(j).width(), colunas[j].largura) << j;
            }
            f.mdCampo[0]->setText("1");
            f.bbPesquisa->click();
            // The joined names of transfer 1: destination company 1, asset 1, place 'P2' and cost
            // centre 2. The row holds codes, and each of these four fields takes its text from a
            // different register.
            EXPECT_EQ(f.quConsulta.fieldByName("PAEMPRAZAO").asString(), "Serra Azul Comércio de Alimentos Ltda");
            EXPECT_EQ(f.quConsulta.fieldByName("PIDESCRICAO").asString(), "Torno mecânico");
            EXPECT_EQ(f.quConsulta.fieldByName("PLDESCRICAO").asString(), "Filial");
            EXPECT_EQ(f.quConsulta.fieldByName("CCDESCRICAO").asString(), "Comercial");
        },
        ui::ModalResult::Cancel, codigo);
}

// Compares the text shown with the value stored. Amounts get two decimals, a comma and a point for
// thousands, so 1234.5 reads 1.234,50 and 17 reads 17,00; a null amount, as in term '02', shows as
// empty and not as zero. 'S' and 'N' become Sim and Não in the yes/no fields, while TIPO_OP keeps
// its letter 'S', which there is not a yes.
TEST_F(PesquisaGeralTiposTest, DisplayRulesOfTheResult)
{
    const struct Caso {
        int tipo;
        int linha;
        const char* texto;
        std::vector<std::pair<const char*, const char*>> exibe;  // field, text shown
    } casos[] = {
        {tpOperacao, 0, "5102", {{"TIPO_OP", "S"}, {"ASSUME_ICMS_SN", "Sim"}, {"ICMS", "1.234,50"}}},
        {tpOperacao, 0, "1102", {{"TIPO_OP", "E"}, {"ASSUME_ICMS_SN", "Não"}, {"ICMS", "17,00"}}},
        {tpTabVenc, 0, "01", {{"TP_FATURAMENTO", "F"}, {"DESCONTO", "2,50"}, {"ACRESCIMO", "1.234,50"}}},
        {tpTabVenc, 0, "02", {{"TP_FATURAMENTO", "M"}, {"DESCONTO", ""}, {"ACRESCIMO", ""}}},
        {tpCXConta, 0, "000001", {{"TIPO_CONTA", "D"}, {"CONTA_DE_BANCO", "Não"}, {"CONTRA_PARTIDA", "2.1.1.01.001"}}},
        {tpCXConta, 0, "000002", {{"TIPO_CONTA", "C"}, {"CONTA_DE_BANCO", "Sim"}, {"CONTRA_PARTIDA", "2.1.1.01.002"}}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        QString codigo;
        selecionar(
            c.tipo,
            [&](TfmPesquisaGeralCtb& f) {
                f.mdCampo[c.linha]->setText(c.texto);
                f.bbPesquisa->click();
                // displayText is read from the current record, so the typed code must have left
                // exactly one row.
                ASSERT_EQ(gridRows(*f.dbgdGeral), 1);
                for (const auto& [campo, texto] : c.exibe)
                    EXPECT_EQ(f.quConsulta.fieldByName(campo).displayText(), QString::fromUtf8(texto)) << campo;
            },
            ui::ModalResult::Cancel, codigo);
    }
}

// The configured length of 6 counts a short date's digits and must not cut the edit: eight digits
// are typed here and all have to be kept.
TEST_F(PesquisaGeralTiposTest, ADateRowTakesAWholeDateWhateverItsListedLength)
{
    QString codigo;
    selecionar(
        tpPatApolice,
        [&](TfmPesquisaGeralCtb& f) {
            // Fixes the ground of the test: if the configured length changed, typing eight digits
            // would no longer show that the length is ignored.
            ASSERT_EQ(TipoPesquisaConfigurado(tpPatApolice)->configuracao.linhas[2].tamanho, 6);
            // The year as typed, four digits or two.
            for (const auto& [digitado, guardado] : {std::pair{"01022024", "01/02/2024"}, std::pair{"010224", "01/02/24"}}) {
                // Both spellings mean 1 February 2024, the contract date of policy AP2. The day
                // comes first; taken as month first, 010224 would be 2 January and would not find
                // it.
                digita(*f.mdCampo[2], digitado);
                EXPECT_EQ(f.mdCampo[2]->storedText(), guardado);
                f.bbPesquisa->click();
                EXPECT_EQ(columnOf(f.quConsulta, "POCODIGO"), QStringList{"AP2"}) << digitado;
                EXPECT_EQ(f.quConsulta.fieldByName("DESC_RAMO").asString(), "Roubo");
            }
        },
        ui::ModalResult::Cancel, codigo);
}

// Each known name must give a dataset owned by its module, with the fields of the named table. A
// name the module does not know gives an empty query held by the returned value itself, so callers
// always have a dataset to pass on.
TEST_F(PesquisaGeralTiposTest, SiblingModulesHandTheirDatasetsAndAnUnknownNameLeavesTheEmptyQuery)
{
    const struct {
        // The export fills the reference with the dataset for the name given; both modules share
        // this signature, which lets one table and one loop serve the two.
        void (*exporta)(const QString&, db::DataSet*&);
        const char *nome, *tabela, *primeiro;  // the dataset's name, its table and first field
    } conhecidos[] = {
        {ug::RetornaPatQuery, "quPatEspecie", "AAFC86PE", "PACODIGO"},
        {ug::RetornaPatQuery, "quPatLocal", "AAFC87PL", "PACODIGO"},
        {ug::RetornaPatQuery, "quPatGrupo", "AAFC82PU", "PACODIGO"},
        {ug::RetornaPatQuery, "quPatPlanta", "AAFC89PP", "PACODIGO"},
        {ug::RetornaPatQuery, "quPatApolice", "AAFC90PO", "PACODIGO"},
        {ug::RetornaPatQuery, "quPatContasAF", "AAFC80PF", "PACODIGO"},
        {ug::RetornaPatQuery, "quPatAtivoFixo", "AAFC83PI", "PACODIGO"},
        {ug::RetornaPatQuery, "quPatTransBaixa", "AAFC91PB", "PACODIGO"},
        {ug::RetornaPatQuery, "quPatTransTransferencia", "AAFC91PT", "PACODIGO"},
        {ug::RetornaPatQuery, "quPatRazao", "AAFC84PZ", "PACODIGO"},
        {ug::RetornaOutQuery, "quVeiculo", "AUGC20EV", "EVCODIGO"},
        {ug::RetornaOutQuery, "quVerificaIt", "AUGC20IV", "IVCODIGO"},
        {ug::RetornaOutQuery, "quInfo", "ACEC11IN", "INCODIGO"},
    };
    for (const auto& c : conhecidos) {
        SCOPED_TRACE(c.nome);
        const DataSetPesquisa d = DataSetDeModulo(c.exporta, c.nome);
        ASSERT_NE(d.dataSet, nullptr);
        // proprio is the query the result owns for the fallback case; a different pointer proves
        // that the module supplied its own.
        EXPECT_NE(d.dataSet, d.proprio.get());
        // The expected count comes from Firebird's system table of columns, not from a fixed
        // number, so a column added to the table is followed without a change here. The table
        // names are in capitals because that is how they are stored there.
        EXPECT_EQ(d.dataSet->fieldCount(),
                  scalar("select count(*) from RDB$RELATION_FIELDS where RDB$RELATION_NAME = :t", {{"t", c.tabela}})
                      .asInt());
        EXPECT_EQ(d.dataSet->fields().front()->fieldName(), c.primeiro);
        // The module keeps its dataset: the next request gets the same one.
        EXPECT_EQ(DataSetDeModulo(c.exporta, c.nome).dataSet, d.dataSet);
    }
    // "quPatespecie" differs from the known "quPatEspecie" by one small letter, so for the first
    // module this also shows that names are matched with case. The second module does not have the
    // name in any spelling.
    for (auto exporta : {ug::RetornaPatQuery, ug::RetornaOutQuery}) {
        const DataSetPesquisa d = DataSetDeModulo(exporta, "quPatespecie");
        EXPECT_EQ(d.dataSet, d.proprio.get());
        EXPECT_EQ(d.dataSet->fieldCount(), 0);
    }

    // The dialog with an empty field list still searches.
    const DataSetPesquisa vazio = DataSetDeModulo(ug::RetornaPatQuery, "quDesconhecida");
    // The lookup is called here without the export, so a chosen dataset can be passed. vazio must
    // live until that call ends, because it owns the empty query it hands over.
    QString codigo, descricao, extra;
    driver.expectForm("fmPesquisaGeralCtb", [&](ui::Form& form) {
        auto& f = static_cast<TfmPesquisaGeralCtb&>(form);
        // The list of fields comes from the dataset passed in, and this one has none. The search
        // rows come from the configuration, so they work all the same.
        EXPECT_EQ(f.cbCampos->count(), 0);
        f.mdCampo[1]->setText("culos");
        f.bbPesquisa->click();
        // "culos" lies inside 'Veículos', which shows that the description is matched anywhere in
        // the text. Company 1's other species, 'Máquinas', does not contain it.
        EXPECT_EQ(columnOf(f.quConsulta, "PECODIGO"), QStringList{"E2"});
        f.dbgdGeral->OnDblClick();
    }, ui::ModalResult::None);
    // Asks for two columns by name, code and description, so the accepted row fills both
    // variables; they are compared together as a pair afterwards.
    EXPECT_TRUE(TfmPesquisaGeralCtb::MontaPesquisa(codigo, descricao, extra, "pecodigo", "pedescricao", "",
                                                   TipoPesquisaConfigurado(tpPatEspecie)->configuracao,
                                                   vazio.dataSet));
    EXPECT_EQ((QStringList{codigo, descricao}), (QStringList{"E2", "Veículos"}));
}
