// The package's ES modules import a few siblings without the ".js" suffix, which Node's
// resolver refuses; this hook retries such relative imports with the suffix.
import {register} from 'node:module';

if (!process.env.MERIDALE_JS_EXTENSIONS_HOOK) {
  process.env.MERIDALE_JS_EXTENSIONS_HOOK = '1';
  register(import.meta.url);
}

export async function resolve(specifier, context, next) {
  try {
    return await next(specifier, context);
  } catch (error) {
    if (error.code === 'ERR_MODULE_NOT_FOUND' && specifier.startsWith('.') && !specifier.endsWith('.js')) {
      return next(`${specifier}.js`, context);
    }
    throw error;
  }
}
