// The hooks through which the modules below the parser reach its operations: the registry
// reader's text conversion, the byte-order swapper, struct history and the command tables'
// text-block records, message formatting's script variables.
#include "core/tpsupport.h"
#include "net/endian.h"
#include "textparser/cmdoldparse.h"
#include "textparser/parserread.h"
#include "textparser/scriptvars.h"
#include "textparser/structhist.h"
#include "textparser/structops.h"
#include "textparser/textparser.h"

namespace {

const TokenTextOps* textOps(TokenHandlerFamily family, int tokenType) {
    const TokenTypeInfo* info = tokenTypeInfo(tokenType);
    if (!info || (!info->ops.tostring && !info->ops.fromstring)) return nullptr;
    static const TokenTextOps kByFamily[3] = {
        {tokenWalkerOfFamily(kTokenFamilySingle).tostring,
         tokenWalkerOfFamily(kTokenFamilySingle).fromstring},
        {tokenWalkerOfFamily(kTokenFamilyFixedArray).tostring,
         tokenWalkerOfFamily(kTokenFamilyFixedArray).fromstring},
        {tokenWalkerOfFamily(kTokenFamilyEArray).tostring,
         tokenWalkerOfFamily(kTokenFamilyEArray).fromstring},
    };
    return &kByFamily[family];
}

// Records given to commands as text blocks.
constexpr CmdTextParserHooks kCommandRecords = {ParserReadTextEscaped, StructClearFields};

}  // namespace

void parserInstallHooks() {
    parseTableSetTextOps(textOps);
    structSetEndianSwapHandlers(tokenWalkerOfFamily(kTokenFamilySingle).byteswap,
                                tokenWalkerOfFamily(kTokenFamilyFixedArray).byteswap,
                                tokenWalkerOfFamily(kTokenFamilyEArray).byteswap);
    shSetFreeSampleData(shFreeSampleData);
    cmdSetTextParserHooks(&kCommandRecords);
    scriptVarsInstallHooks();
}
