// The developer tools' start-up install (registered with the shell as "devtools").
#pragma once

void devtoolsInstall();
