"""A Modbus/TCP I/O module for the tests and the bench: pymodbus's server on
loopback in a thread of its own, whose coils note when they are written. It
can be switched off and on again, refuse every request (exception 2) or answer
late."""
import asyncio
import logging
import threading
import time

from pymodbus.datastore import ModbusSequentialDataBlock, ModbusServerContext, ModbusSlaveContext
from pymodbus.server.async_io import ModbusTcpServer


# pymodbus logs each exception it answers and each session it ends.
logging.getLogger("pymodbus").setLevel(logging.CRITICAL)


class Block(ModbusSequentialDataBlock):
    """A table that can refuse every request (exception 2) or answer late."""

    def __init__(self, module, watched=False):
        super().__init__(0, [0] * 64)
        self.module = module
        self.watched = watched

    def validate(self, address, count=1):
        return not self.module.refusing and super().validate(address, count)

    def getValues(self, address, count=1):
        if self.module.delay:
            time.sleep(self.module.delay)  # the module's own loop stops: a slow module
        return super().getValues(address, count)

    def setValues(self, address, values):
        super().setValues(address, values)
        if self.watched:
            with self.module.changed:
                self.module.writes.append((time.monotonic(), address, list(values)))
                self.module.changed.notify_all()


class Module:
    def __init__(self, port):
        self.port = port
        self.refusing = False
        self.delay = 0.0
        self.writes = []
        self.changed = threading.Condition()
        self.coils = Block(self, watched=True)
        self.discrete = Block(self)
        store = ModbusSlaveContext(di=self.discrete, co=self.coils, hr=Block(self), ir=Block(self), zero_mode=True)
        self.context = ModbusServerContext(slaves=store, single=True)
        self.loop = asyncio.new_event_loop()
        self.thread = threading.Thread(target=self.loop.run_forever, daemon=True)
        self.thread.start()
        self.server = None

    def _call(self, coroutine):
        return asyncio.run_coroutine_threadsafe(coroutine, self.loop).result(10)

    def start(self):
        async def serve():
            self.server = ModbusTcpServer(self.context, address=("127.0.0.1", self.port), allow_reuse_address=True)
            asyncio.ensure_future(self.server.serve_forever())
            await self.server.serving
        self._call(serve())

    def stop(self):
        """As a module switched off: the connections end, nobody listens."""
        async def close():
            for handler in list(self.server.active_connections.values()):
                handler.transport.abort()
            await self.server.server_close()
        self._call(close())

    def connections(self):
        return len(self.server.active_connections) if self.server else 0

    def set_input(self, address, on):
        self.loop.call_soon_threadsafe(super(Block, self.discrete).setValues, address, [1 if on else 0])

    def set_input_timed(self, address, on):
        """Sets a discrete input in the module's own thread; the moment it was set."""
        async def set_now():
            ModbusSequentialDataBlock.setValues(self.discrete, address, [1 if on else 0])
            return time.monotonic()
        return self._call(set_now())

    def coil_bits(self, count=8):
        return [bool(v) for v in ModbusSequentialDataBlock.getValues(self.coils, 0, count)]
