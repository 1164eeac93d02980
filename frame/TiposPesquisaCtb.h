#pragma once
// The general lookup's kinds, shared by the lookup and the module's exports: a
// plain C header, as the main program reads it too.

// The general lookup's kinds, in the order that gives each its value (0 to 39).
#define CTB_TIPOS_PESQUISA(X)                                                                                   \
    X(tpGrupo) X(tpProduto) X(tpColecao) X(tpMensagem) X(tpTabVenc) X(tpLocal) X(tpRamo) X(tpStatus) X(tpCidade) \
    X(tpCCusto) X(tpCliente) X(tpContatoCliente) X(tpContatoFornecedor) X(tpBanco) X(tpLFOperacao) X(tpOperacao) \
    X(tpCFiscal) X(tpHalvoPreview) X(tpAtecDefeito) X(tpAtecEquipamento) X(tpMoeda) X(tpCXConta) X(tpFornecedor) \
    X(tpCtbHistorico) X(tpCtbConta) X(tpPatEspecie) X(tpPatLocal) X(tpPatGrupo) X(tpPatPlanta) X(tpPatApolice)   \
    X(tpPatContasAF) X(tpPatAtivoFixo) X(tpPatTransBaixa) X(TpPatTransTransferencia) X(TpPatRazao) X(TpVeiculo)  \
    X(TpItensVerificacaoVeiculoEqui) X(TpOutRequisicaoInformacao) X(TpCidadesXTransportadoras)                   \
    X(TpLancamentoISSQNctb)
#define CTB_TIPO_PESQUISA_MEMBRO(nome) nome,
typedef enum { CTB_TIPOS_PESQUISA(CTB_TIPO_PESQUISA_MEMBRO) } TTipoPesquisa;
